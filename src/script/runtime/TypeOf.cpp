/*
 * Holds the one shared set of descriptors for built-in, handle and vector types, and maps C++
 * types to them through specialisations of TypeOf. Each specialisation returns a reference into a
 * single static Builtins object, so a type has one address for the whole run and can be compared
 * by pointer, as VarObject does. DottedTypeName serves the value types that have no entry here and
 * are named after their C++ type.
 */
#include "script/runtime/TypeOf.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string_view>

namespace quillon {
namespace {

// The platform's names, so that scripts and the type lookup by name use the usual ones.
// Made on first use, so a converter used during another file's start-up finds them.
struct Builtins {
    // Members are constructed in declaration order, so a base has to stand above the descriptors
    // that point to it: object before valueType, valueType before the numbers, scriptHandle before
    // the script handles.
    engine::Type object{"System", "Object", nullptr};
    engine::Type valueType{"System", "ValueType", &object};
    engine::Type boolean{"System", "Boolean", &valueType};
    engine::Type sbyte{"System", "SByte", &valueType};
    engine::Type byte{"System", "Byte", &valueType};
    engine::Type int16{"System", "Int16", &valueType};
    engine::Type uint16{"System", "UInt16", &valueType};
    engine::Type int32{"System", "Int32", &valueType};
    engine::Type uint32{"System", "UInt32", &valueType};
    engine::Type int64{"System", "Int64", &valueType};
    engine::Type uint64{"System", "UInt64", &valueType};
    engine::Type single{"System", "Single", &valueType};
    engine::Type dbl{"System", "Double", &valueType};
    engine::Type string{"System", "String", &object};
    engine::Type type{"System", "Type", &object};
    engine::Type array{"System", "Array", &object};
    engine::Type scriptHandle{"Bridge", "ScriptHandle", &object};
    engine::Type scriptFunction{"Bridge", "ScriptFunction", &scriptHandle};
    engine::Type scriptTable{"Bridge", "ScriptTable", &scriptHandle};
    engine::Type luaRgsTableX{"", "LuaRgsTableX", &scriptHandle};
    engine::Type luaStringBuffer{"", "LuaStringBuffer", &object};
    engine::Type vector2{"Engine", "Vector2", &valueType};
    engine::Type vector3{"Engine", "Vector3", &valueType};
    engine::Type color{"Engine", "Color", &valueType};
};

const Builtins& B() {
    // A function-local static is built once, on the first call, even if several threads arrive
    // together. Being const and never moved, it lets callers keep the addresses of its members.
    static const Builtins builtins;
    return builtins;
}

// Registered at start-up as well, so that a lookup by name finds them before any use.
[[maybe_unused]] const Builtins& kRegistered = B();

}  // namespace

// A boxed value may hold anything, so its static type is the root of the descriptors; the exact
// type travels inside the box.
template <>
const engine::Type& TypeOf<VarObject>() {
    return B().object;
}
template <>
const engine::Type& TypeOf<bool>() {
    return B().boolean;
}
template <>
const engine::Type& TypeOf<int8_t>() {
    return B().sbyte;
}
template <>
const engine::Type& TypeOf<uint8_t>() {
    return B().byte;
}
template <>
const engine::Type& TypeOf<int16_t>() {
    return B().int16;
}
template <>
const engine::Type& TypeOf<uint16_t>() {
    return B().uint16;
}
template <>
const engine::Type& TypeOf<int32_t>() {
    return B().int32;
}
template <>
const engine::Type& TypeOf<uint32_t>() {
    return B().uint32;
}
template <>
const engine::Type& TypeOf<int64_t>() {
    return B().int64;
}
template <>
const engine::Type& TypeOf<uint64_t>() {
    return B().uint64;
}
template <>
const engine::Type& TypeOf<float>() {
    return B().single;
}
template <>
const engine::Type& TypeOf<double>() {
    return B().dbl;
}
template <>
const engine::Type& TypeOf<std::string>() {
    return B().string;
}
// Needed because the general template treats a pointer as a pointer to an engine class and would
// ask engine::Type itself for a StaticType.
template <>
const engine::Type& TypeOf<const engine::Type*>() {
    return B().type;
}
template <>
const engine::Type& TypeOf<ScriptFunctionPtr>() {
    return B().scriptFunction;
}
// The pointer's element is the plain ScriptHandle, so this specialisation is what makes a table
// handle report "ScriptTable", a descriptor derived from scriptHandle.
template <>
const engine::Type& TypeOf<ScriptTablePtr>() {
    return B().scriptTable;
}
template <>
const engine::Type& TypeOf<LuaRgsTableXPtr>() {
    return B().luaRgsTableX;
}
template <>
const engine::Type& TypeOf<LuaStringBufferPtr>() {
    return B().luaStringBuffer;
}

// The vector and colour types are only forward declared in the header, which is enough here
// because a descriptor needs neither their size nor their members.
template <>
const engine::Type& TypeOf<engine::Vector2>() {
    return B().vector2;
}
template <>
const engine::Type& TypeOf<engine::Vector3>() {
    return B().vector3;
}
template <>
const engine::Type& TypeOf<engine::Color>() {
    return B().color;
}

const engine::Type& ArrayType() { return B().array; }

const engine::Type& ValueTypeBase() { return B().valueType; }

std::string DottedTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so the owner releases it with free rather than
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // When demangling fails, the raw type name is used, so the result is still a usable name. The
    // view points into the demangled buffer, which lives until the function returns.
    const std::string_view cxx = status == 0 && demangled ? demangled.get() : type.name();
    std::string name;
    name.reserve(cxx.size());
    for (size_t i = 0; i < cxx.size(); ++i) {
        // Both colons of a pair become one dot and the extra step skips the second:
        // "engine::Vector2" gives "engine.Vector2". A single colon is copied as it is.
        if (cxx[i] == ':' && i + 1 < cxx.size() && cxx[i + 1] == ':') {
            name += '.';
            ++i;
        } else {
            name += cxx[i];
        }
    }
    return name;
}

}  // namespace quillon
