// One argument of a composite log or format string: a small value that borrows
// texts, so that building the argument list allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace quillon {

class FWArg {
public:
    enum class Kind : uint8_t { Null, Bool, Int, UInt, Float, Double, Text };

    FWArg() = default;
    FWArg(std::nullptr_t) {}
    FWArg(bool v) : mKind(Kind::Bool), mInt(v ? 1 : 0) {}
    FWArg(char c) = delete;  // ambiguous between a number and a text
    FWArg(const char* s) : mKind(s ? Kind::Text : Kind::Null), mText(s ? std::string_view(s) : std::string_view()) {}
    FWArg(std::string_view s) : mKind(Kind::Text), mText(s) {}
    FWArg(const std::string& s) : mKind(Kind::Text), mText(s) {}
    // A float keeps its kind: its text has single-precision digits (0.55f reads "0.55").
    FWArg(float v) : mKind(Kind::Float), mDouble(v) {}
    FWArg(double v) : mKind(Kind::Double), mDouble(v) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
    FWArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            mKind = Kind::Int;
            mInt = static_cast<int64_t>(v);
        } else {
            mKind = Kind::UInt;
            mUInt = static_cast<uint64_t>(v);
        }
    }
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    FWArg(E v) : FWArg(static_cast<std::underlying_type_t<E>>(v)) {}

    Kind kind() const { return mKind; }
    bool isNumber() const { return mKind == Kind::Int || mKind == Kind::UInt || isFloating(); }
    bool isFloating() const { return mKind == Kind::Float || mKind == Kind::Double; }
    int64_t asInt() const { return mInt; }
    uint64_t asUInt() const { return mUInt; }
    double asDouble() const;
    std::string_view asText() const { return mText; }

    // The argument's text as a composite format inserts it without a pattern.
    void AppendTo(std::string& out) const;

private:
    Kind mKind = Kind::Null;
    union {
        int64_t mInt = 0;
        uint64_t mUInt;
        double mDouble;
    };
    std::string_view mText;
};

}  // namespace quillon
