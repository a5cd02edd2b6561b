// A value held as a general object, with its exact run-time type: what a script value
// reads as when game code asks for no particular type, and what game code hands to the
// boxed-value converters. None (no value) has no type. Numbers keep the width they were
// boxed with, engine objects are held weakly, handles and other class objects by
// shared pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/Object.h"
#include "script/runtime/TypeOf.h"

namespace quillon {

class VarObject {
public:
    VarObject() = default;

    // `v` with the run-time type of `T`; an engine object with its own exact type, and a
    // null pointer or handle gives none.
    template <class T>
    static VarObject Box(const T& v);

    // A value of the enumeration `type`, which need not name a member.
    static VarObject Enum(const engine::Type& type, int64_t value) { return VarObject(&type, value); }

    bool IsNone() const { return mType == nullptr; }
    const engine::Type* GetType() const { return mType; }

    // The value as `T`: T's zero value (or null) when it holds something else.
    template <class T>
    T Unbox() const;

    // The engine object held, when it is still alive.
    engine::Object* EngineObject() const;
    // The class object held by shared pointer (handles, plain objects), or null.
    const std::shared_ptr<void>& Pointer() const;
    // An address that stands for the object: the same for every box of one object.
    const void* Identity() const;

    // Text form and hash code, as the platform gives them for the value.
    std::string ToString() const;
    int32_t GetHashCode() const;

    // Equal when of one type and one value; engine objects and class objects by identity.
    bool operator==(const VarObject& other) const { return mType == other.mType && mValue == other.mValue; }

private:
    using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string,
                               engine::Ref<engine::Object>, std::shared_ptr<void>, const engine::Type*>;

    VarObject(const engine::Type* type, Value value) : mType(type), mValue(std::move(value)) {}

    const engine::Type* mType = nullptr;
    Value mValue;
};

template <class T>
VarObject VarObject::Box(const T& v) {
    if constexpr (std::is_same_v<T, VarObject>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        return VarObject(&TypeOf<bool>(), v);
    } else if constexpr (std::is_enum_v<T>) {
        return VarObject(&TypeOf<T>(), static_cast<int64_t>(v));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return VarObject(&TypeOf<T>(), static_cast<int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        return VarObject(&TypeOf<T>(), static_cast<uint64_t>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        return VarObject(&TypeOf<T>(), static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return VarObject(&TypeOf<std::string>(), v);
    } else if constexpr (std::is_same_v<T, const engine::Type*> || std::is_same_v<T, engine::Type*>) {
        if (!v) return {};
        return VarObject(&TypeOf<const engine::Type*>(), static_cast<const engine::Type*>(v));
    } else if constexpr (std::is_pointer_v<T>) {
        static_assert(std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<T>>>);
        if (!v) return {};
        engine::Object* obj = const_cast<engine::Object*>(static_cast<const engine::Object*>(v));
        if (obj->destroyed()) return {};
        return VarObject(&obj->GetType(), engine::Ref<engine::Object>(obj));
    } else if constexpr (IsSharedPtr<T>::value) {
        if (!v) return {};
        return VarObject(&TypeOf<T>(), std::static_pointer_cast<void>(
                                           std::const_pointer_cast<std::remove_cv_t<typename T::element_type>>(v)));
    } else {
        static_assert(kDependentFalse<T>, "this type cannot be boxed");
    }
}

template <class T>
T VarObject::Unbox() const {
    if constexpr (std::is_same_v<T, VarObject>) {
        return *this;
    } else if constexpr (std::is_same_v<T, bool>) {
        const bool* b = std::get_if<bool>(&mValue);
        return b ? *b : false;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        if (const int64_t* i = std::get_if<int64_t>(&mValue)) return static_cast<T>(*i);
        if (const uint64_t* u = std::get_if<uint64_t>(&mValue)) return static_cast<T>(*u);
        if (const double* d = std::get_if<double>(&mValue)) return static_cast<T>(*d);
        return T{};
    } else if constexpr (std::is_same_v<T, std::string>) {
        const std::string* s = std::get_if<std::string>(&mValue);
        return s ? *s : std::string();
    } else if constexpr (std::is_same_v<T, const engine::Type*>) {
        const engine::Type* const* t = std::get_if<const engine::Type*>(&mValue);
        return t ? *t : nullptr;
    } else if constexpr (std::is_pointer_v<T>) {
        return dynamic_cast<T>(EngineObject());
    } else if constexpr (IsSharedPtr<T>::value) {
        if (mType != &TypeOf<T>()) return nullptr;
        return std::static_pointer_cast<typename T::element_type>(Pointer());
    } else {
        static_assert(kDependentFalse<T>, "this type cannot be unboxed");
    }
}

}  // namespace quillon

// Boxed values as dictionary keys (table snapshots keyed by script values).
template <>
struct std::hash<quillon::VarObject> {
    size_t operator()(const quillon::VarObject& v) const { return static_cast<size_t>(v.GetHashCode()); }
};
