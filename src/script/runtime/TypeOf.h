// The run-time type of every C++ type that crosses into scripts: engine and game
// classes bring their own (`StaticType`), the value, text and handle types get the
// descriptors below ("System.Int32", "System.String", ...), so converters, type tests
// and the type lookup by name all speak of engine::Type. An enumeration names its
// descriptor by specialising `EnumTypeOf`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/Type.h"

namespace engine {
struct Vector2;
struct Vector3;
struct Color;
}  // namespace engine

namespace bridge {
class ScriptFunction;
class ScriptHandle;
}  // namespace bridge

namespace quillon {

class VarObject;
class LuaRgsTableX;
class LuaStringBuffer;

// The handle types as game functions read and push them.
using ScriptFunctionPtr = std::shared_ptr<bridge::ScriptFunction>;
// A handle on a script table: the bridge's plain handle, holding the table by reference.
using ScriptTablePtr = std::shared_ptr<bridge::ScriptHandle>;
using LuaRgsTableXPtr = std::shared_ptr<LuaRgsTableX>;
using LuaStringBufferPtr = std::shared_ptr<LuaStringBuffer>;

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Specialised by the owner of an enumeration: `static const engine::Type& Get();`.
template <class E>
struct EnumTypeOf;

template <class T>
inline constexpr bool kDependentFalse = false;

// The descriptor of `T`: a pointer to an engine or game class gives the class's type.
template <class T>
const engine::Type& TypeOf() {
    if constexpr (std::is_enum_v<T>) {
        return EnumTypeOf<T>::Get();
    } else if constexpr (std::is_pointer_v<T>) {
        return std::remove_cv_t<std::remove_pointer_t<T>>::StaticType();
    } else if constexpr (IsSharedPtr<T>::value) {
        return T::element_type::StaticType();
    } else {
        static_assert(kDependentFalse<T>, "this type has no run-time type");
    }
}

template <>
const engine::Type& TypeOf<VarObject>();
template <>
const engine::Type& TypeOf<bool>();
template <>
const engine::Type& TypeOf<int8_t>();
template <>
const engine::Type& TypeOf<uint8_t>();
template <>
const engine::Type& TypeOf<int16_t>();
template <>
const engine::Type& TypeOf<uint16_t>();
template <>
const engine::Type& TypeOf<int32_t>();
template <>
const engine::Type& TypeOf<uint32_t>();
template <>
const engine::Type& TypeOf<int64_t>();
template <>
const engine::Type& TypeOf<uint64_t>();
template <>
const engine::Type& TypeOf<float>();
template <>
const engine::Type& TypeOf<double>();
template <>
const engine::Type& TypeOf<std::string>();
template <>
const engine::Type& TypeOf<const engine::Type*>();
template <>
const engine::Type& TypeOf<ScriptFunctionPtr>();
template <>
const engine::Type& TypeOf<ScriptTablePtr>();
template <>
const engine::Type& TypeOf<LuaRgsTableXPtr>();
template <>
const engine::Type& TypeOf<LuaStringBufferPtr>();
// The script vector and colour values.
template <>
const engine::Type& TypeOf<engine::Vector2>();
template <>
const engine::Type& TypeOf<engine::Vector3>();
template <>
const engine::Type& TypeOf<engine::Color>();

// The descriptor of managed arrays, whose handles carry the bridge's array metatable.
const engine::Type& ArrayType();

// The base of value types ("System.ValueType").
const engine::Type& ValueTypeBase();
// A C++ type's name with "." between its namespaces: "engine.Vector2".
std::string DottedTypeName(const std::type_info& type);

// A value type with no descriptor of its own (a rectangle, say): made on first use and
// named after the C++ type, so that the converter registry can record that it has none.
template <class T>
const engine::Type& ValueTypeOf() {
    static const engine::Type type("", DottedTypeName(typeid(T)), &ValueTypeBase());
    return type;
}

}  // namespace quillon
