// JSON helpers over nlohmann's ordered JSON, whose objects keep their members in the
// order they were written: file readers, typed reads, the holder objects in which lists
// and dictionaries are written ({"target":[...]} and {"keys":[...],"values":[...]}), the
// strict member reads of records mapped by hand, and a pretty printer for compact text.
//
// Records are mapped member by name through `to_json` / `from_json` beside the record
// (found by argument-dependent lookup). Reads are strict: an absent member keeps the
// field's value, a member of another JSON type (a number for a bool, a fraction or an
// out-of-range number for an integer, null for anything) throws nlohmann's exception.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/FWDebugUtil.h"

namespace quillon {

using OrderedJson = nlohmann::ordered_json;

class JsonHelper {
public:
    static constexpr std::string_view INDENT_STRING = "    ";

    // Serialization<T>: a list written as {"target":[...]}. Serialization<TKey, TValue>:
    // a dictionary written as {"keys":[...],"values":[...]}.
    template <class... T>
    class Serialization;
    // The holder an array is read out of: {"target":[...]}; `target` is none without the member.
    template <class T>
    struct Wrapper {
        std::optional<std::vector<T>> target;
    };

    // The parsed file, or none (logged) when it cannot be read or parsed.
    static std::optional<OrderedJson> Reader(const std::string& strFullName);
    // The file parsed into a T, or none (logged).
    template <class T>
    static std::optional<T> Reader(const std::string& strFullName);
    // Throws on malformed text or members of the wrong type.
    template <class T>
    static T ReaderFromMemory(std::string_view text) {
        T value{};
        ReadValue(Parse(text), value);
        return value;
    }
    // The "target" array of the text; none when the object has no such member. Throws on
    // malformed text, a top value that is not an object and elements of the wrong type.
    template <class T>
    static std::optional<std::vector<T>> GetJsonArray(std::string_view newJson) {
        Wrapper<T> holder;
        ReadValue(Parse(newJson), holder);
        return std::move(holder.target);
    }
    template <class T>
    static std::string Serialize(const std::vector<T>& target, bool prettyPrint);
    template <class TKey, class TValue>
    static std::string Serialize(const std::map<TKey, TValue>& target, bool prettyPrint);

    // Pretty-prints compact JSON text: a line break after '{', '[' and ',' and before '}'
    // and ']', four spaces per level, one space after ':'; strings are copied as they are.
    static std::string FormatJson(std::string_view str);

    // Compact text, or pretty with four-space indents; invalid UTF-8 in a string is
    // written as U+FFFD instead of failing.
    static std::string Write(const OrderedJson& value, bool prettyPrint = false);
    // The bytes of the strings and member names in `value` that are not UTF-8: the ones
    // `Write` replaces.
    static size_t MalformedUtf8Bytes(const OrderedJson& value);
    // Throws nlohmann's parse_error on malformed text.
    static OrderedJson Parse(std::string_view text);

    // Overwrites `field` from the member `name` of `object` when it is there.
    template <class T>
    static void ReadMember(const OrderedJson& object, const char* name, T& field) {
        auto it = object.find(name);
        if (it != object.end()) ReadValue(*it, field);
    }
    template <class T>
    static void ReadValue(const OrderedJson& value, T& field);
    template <class T>
    static OrderedJson WriteValue(const T& field);

    // The nlohmann type error for `value` where `expected` belongs.
    [[noreturn]] static void TypeError(const OrderedJson& value, std::string_view expected);
};

// Calls `action` on each element of `ie` in order; an exception from `action` passes on.
class JsonHelperExtensions {
public:
    template <class Sequence, class Action>
    static void ForEach(const Sequence& ie, Action&& action) {
        for (const auto& item : ie) action(item);
    }
};

template <class T>
class JsonHelper::Serialization<T> {
public:
    Serialization() = default;
    explicit Serialization(std::vector<T> list) : target(std::move(list)) {}
    const std::vector<T>& ToList() const { return target; }

    std::vector<T> target;
};

template <class TKey, class TValue>
class JsonHelper::Serialization<TKey, TValue> {
public:
    Serialization() = default;
    explicit Serialization(std::map<TKey, TValue> dict) : target(std::move(dict)) {}
    const std::map<TKey, TValue>& ToDictionary() const { return target; }

    // Before writing: the two lists from the dictionary, in its order.
    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [k, v] : target) {
            keys.push_back(k);
            values.push_back(v);
        }
    }
    // After reading: pairs up to the shorter list; a repeated key throws.
    void OnAfterDeserialize() {
        target.clear();
        const size_t n = std::min(keys.size(), values.size());
        for (size_t i = 0; i < n; ++i) {
            if (!target.emplace(keys[i], values[i]).second) {
                throw std::invalid_argument("An item with the same key has already been added.");
            }
        }
    }

    std::vector<TKey> keys;
    std::vector<TValue> values;
    std::map<TKey, TValue> target;  // not written
};

namespace jsonhelper_detail {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsSerialization : std::false_type {};
template <class... T>
struct IsSerialization<JsonHelper::Serialization<T...>> : std::true_type {};
template <class T>
struct IsWrapper : std::false_type {};
template <class T>
struct IsWrapper<JsonHelper::Wrapper<T>> : std::true_type {};
}  // namespace jsonhelper_detail

template <class T>
void JsonHelper::ReadValue(const OrderedJson& value, T& field) {
    namespace d = jsonhelper_detail;
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) TypeError(value, "boolean");
        field = value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!value.is_number_integer()) TypeError(value, "integer");
        if (value.is_number_unsigned()) {
            const auto v = value.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
                throw OrderedJson::out_of_range::create(406, "integer " + value.dump() + " is out of range", &value);
            }
            field = static_cast<T>(v);
        } else {
            const auto v = value.get<int64_t>();
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
                throw OrderedJson::out_of_range::create(406, "integer " + value.dump() + " is out of range", &value);
            }
            field = static_cast<T>(v);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number()) TypeError(value, "number");
        field = value.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) TypeError(value, "string");
        field = value.get_ref<const std::string&>();
    } else if constexpr (d::IsVector<T>::value) {
        if (!value.is_array()) TypeError(value, "array");
        T read;
        read.reserve(value.size());
        for (const OrderedJson& element : value) {
            typename T::value_type item{};
            ReadValue(element, item);
            read.push_back(std::move(item));
        }
        field = std::move(read);
    } else if constexpr (d::IsSharedPtr<T>::value) {
        auto made = std::make_shared<typename T::element_type>();
        ReadValue(value, *made);
        field = std::move(made);
    } else if constexpr (d::IsSerialization<T>::value) {
        if (!value.is_object()) TypeError(value, "object");
        if constexpr (requires { field.keys; }) {
            ReadMember(value, "keys", field.keys);
            ReadMember(value, "values", field.values);
            field.OnAfterDeserialize();
        } else {
            ReadMember(value, "target", field.target);
        }
    } else if constexpr (d::IsWrapper<T>::value) {
        if (!value.is_object()) TypeError(value, "object");
        auto it = value.find("target");
        if (it != value.end()) {
            field.target.emplace();
            ReadValue(*it, *field.target);
        }
    } else {
        if (!value.is_object()) TypeError(value, "object");
        from_json(value, field);
    }
}

template <class T>
OrderedJson JsonHelper::WriteValue(const T& field) {
    namespace d = jsonhelper_detail;
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return OrderedJson(field);
    } else if constexpr (d::IsVector<T>::value) {
        OrderedJson out = OrderedJson::array();
        for (const auto& item : field) out.push_back(WriteValue(item));
        return out;
    } else if constexpr (d::IsSharedPtr<T>::value) {
        // An empty slot is written as a fresh record, which is what a reader makes of it.
        return field ? WriteValue(*field) : WriteValue(typename T::element_type{});
    } else if constexpr (d::IsSerialization<T>::value) {
        OrderedJson out = OrderedJson::object();
        if constexpr (requires { field.keys; }) {
            out["keys"] = WriteValue(field.keys);
            out["values"] = WriteValue(field.values);
        } else {
            out["target"] = WriteValue(field.target);
        }
        return out;
    } else {
        OrderedJson out = OrderedJson::object();
        to_json(out, field);
        return out;
    }
}

template <class T>
std::optional<T> JsonHelper::Reader(const std::string& strFullName) {
    std::optional<OrderedJson> doc = Reader(strFullName);
    if (!doc) return std::nullopt;
    try {
        T value{};
        ReadValue(*doc, value);
        return value;
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("JsonHelper.Reader, err: {0}", e.what());
        return std::nullopt;
    }
}

template <class T>
std::string JsonHelper::Serialize(const std::vector<T>& target, bool prettyPrint) {
    return Write(WriteValue(Serialization<T>(target)), prettyPrint);
}

template <class TKey, class TValue>
std::string JsonHelper::Serialize(const std::map<TKey, TValue>& target, bool prettyPrint) {
    Serialization<TKey, TValue> holder(target);
    holder.OnBeforeSerialize();
    return Write(WriteValue(holder), prettyPrint);
}

}  // namespace quillon
