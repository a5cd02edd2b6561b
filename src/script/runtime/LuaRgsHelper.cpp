/*
 * Moves values between C++ and the script stack, and wraps native functions so that a C++
 * exception reaches the script as an error. InitConverters registers a converter for each basic
 * type, and GetVarConverter makes enum or class fallbacks on demand. Registration opens a module
 * or class table; FunctionX and PropertyX then store into the table on top of the stack. Functions
 * stored that way sit in SafeCall's table, and their closures carry the index that leads Call back
 * to them. Stack work mostly goes through the current state, which CallOnThread swaps for the
 * length of a call.
 */
#include "script/runtime/LuaRgsHelper.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <utility>

#include "bridge/MetaHandlers.h"
#include "bridge/ScriptFunction.h"
#include "bridge/ScriptObjectRegistry.h"
#include "data/LuaToMB.h"
#include "script/runtime/LuaRaw.h"
#include "script/runtime/LuaRgsTableX.h"
#include "script/runtime/LuaStringBuffer.h"

namespace quillon {
namespace {

constexpr int kConverterCapacity = 100;

// A registered converter is entered in both maps under its type descriptor. The fallbacks that
// GetVarConverter makes go into `varConverters` alone, so FindConverter does not see them and
// IsType takes its general path for those types. The maps hold plain pointers; `owned` keeps
// adopted converters alive for them.
struct ConverterRegistry {
    ConverterRegistry() {
        converters.reserve(kConverterCapacity);
        varConverters.reserve(kConverterCapacity);
    }
    LuaRgsHelper::ConverterMap converters;     // mConverters
    LuaRgsHelper::ConverterMap varConverters;  // mVarConverters
    std::vector<std::unique_ptr<LuaRgsHelper::IVarObjectConverter>> owned;
};

// Built on first use, so a registration made while other statics are still being set up finds a
// working registry.
ConverterRegistry& Registry() {
    static ConverterRegistry registry;
    return registry;
}

// Shared text buffer of the 64-bit writer.
char bufferUlong[32];

// Read afresh at each use, not kept across calls into scripts: SafeCall makes a script thread the
// current state while that thread's call runs.
lua_State* Cur() { return LuaToAddonMgr::m_L; }

// The state handles call on: the main state. A script thread may be gone by the time a
// handle made during its call is used.
lua_State* HandleState() {
    const auto& base = LuaToAddonMgr::mBaseState;
    lua_State* L = base ? base->L() : nullptr;
    return L ? L : LuaToAddonMgr::m_L;
}

// ---- Number narrowing: truncation toward zero, clamped, not-a-number as 0 ----

int32_t ToInt32(double d) {
    // Out-of-range and not-a-number values are settled before the cast, which is undefined for
    // them in C++. 3.9 gives 3, -3.9 gives -3 and 5000000000 gives 2147483647.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

uint32_t ToUInt32Unsigned(double d) {
    // Negative input ends at 0 here, unlike in ToUInt32 below. The boxed reads use this form
    // directly.
    if (std::isnan(d) || d <= 0) return 0;
    if (d >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(d);
}

// A negative number keeps the bits of its signed conversion: -1 reads as all ones.
uint32_t ToUInt32(double d) { return d < 0 ? static_cast<uint32_t>(ToInt32(d)) : ToUInt32Unsigned(d); }

int64_t ToInt64(double d) {
    if (std::isnan(d)) return 0;
    // The literal has no exact double and rounds up to 2^63, so this test catches just the values
    // that no longer fit. The largest double below it still passes on to the cast.
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Widths below 32 bits go through the 32-bit conversion and then keep the low bits, so they wrap
// where 32-bit values clamp: 300 read as uint8_t gives 44, and -1 gives 255.
template <class T>
T Narrow(double d) {
    if constexpr (std::is_same_v<T, double>) {
        return d;
    } else if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>(d);
    } else if constexpr (std::is_signed_v<T>) {
        return static_cast<T>(ToInt32(d));
    } else {
        return static_cast<T>(ToUInt32(d));
    }
}

// The boxed read: every number through the unsigned conversion for the unsigned widths.
template <class T>
T NarrowBoxed(double d) {
    // A boxed read can differ from a typed one for the same slot: -1 as uint8_t gives 0 here,
    // while Narrow gives 255. Signed and floating types read alike on both ways.
    if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return static_cast<T>(ToUInt32Unsigned(d));
    } else {
        return Narrow<T>(d);
    }
}

// Copies by length, so embedded zeros survive. lua_tolstring turns a number into a string in its
// stack slot, so do not use this on a key while a table is being walked with lua_next.
std::string ReadText(lua_State* L, int i) {
    size_t len = 0;
    const char* p = lua_tolstring(L, i, &len);
    return p ? std::string(p, len) : std::string();
}

// The string at `i` in place, valid while it stays on the stack.
std::string_view TextView(lua_State* L, int i) {
    size_t len = 0;
    const char* p = lua_tolstring(L, i, &len);
    return p ? std::string_view(p, len) : std::string_view();
}

// luaL_ref pops what it stores, so a copy is pushed first and the caller's stack stays as it was.
// The registry is common to the threads of one state, so a reference taken on a script thread can
// be used through the main state.
ScriptFunctionPtr NewFunctionHandle(lua_State* L, int i) {
    lua_pushvalue(L, i);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return std::make_shared<bridge::ScriptFunction>(LuaToAddonMgr::mBaseState, ref, HandleState());
}

// ---- The fixed converters ----

using IVarObjectConverter = LuaRgsHelper::IVarObjectConverter;
template <class T>
using IConverter = LuaRgsHelper::IConverter<T>;

// The converter for a general value: it picks the real converter by the type found in the box.
// Reading goes by the script type of the slot, and Check accepts whatever is present, an explicit
// nil included, but not a slot past the last argument.
class Converter_object final : public IConverter<VarObject> {
public:
    void Put(const VarObject& v) override {
        if (v.IsNone()) {
            lua_pushnil(Cur());
        } else if (v.GetType() == &TypeOf<VarObject>()) {
            // Pushed directly, since the converter registered for VarObject is this one:
            // GetVarConverter would lead back into Put without end.
            LuaToAddonMgr::Weak::Push(v);
        } else {
            LuaRgsHelper::GetVarConverter(*v.GetType())->PutVarObject(v);
        }
    }
    VarObject Get(int i) override { return LuaRgsHelper::GetVarObject(i); }
    VarObject SafeGet(int i) override { return LuaRgsHelper::GetVarObject(i); }
    bool Check(int i) override { return lua_type(Cur(), i) != LUA_TNONE; }
    void PutVarObject(const VarObject& v) override { Put(v); }
    VarObject GetVarObject(int i) override { return LuaRgsHelper::GetVarObject(i); }
};

class Converter_bool final : public IConverter<bool> {
public:
    void Put(const bool& v) override { lua_pushboolean(Cur(), v ? 1 : 0); }
    // Follows script truth: nil and a missing argument read as false, while 0 and the empty string
    // read as true. Check is stricter and takes a real boolean only.
    bool Get(int i) override { return lua_toboolean(Cur(), i) != 0; }
    bool SafeGet(int i) override { return Get(i); }
    bool Check(int i) override { return lua_isboolean(Cur(), i); }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<bool>()); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

// sbyte, byte, short, ushort, int, uint, float and double.
template <class T>
class Converter_number final : public IConverter<T> {
public:
    void Put(const T& v) override {
        // uint32_t goes out as a floating number because lua_Integer can be 32 bits wide; there
        // 4294967295 would turn into -1. The smaller widths and int32_t fit in either case.
        if constexpr (std::is_integral_v<T> && sizeof(T) <= 4 && !std::is_same_v<T, uint32_t>) {
            lua_pushinteger(Cur(), static_cast<lua_Integer>(v));
        } else {
            lua_pushnumber(Cur(), static_cast<lua_Number>(v));
        }
    }
    // A value that is no number reads as 0 without an error. A numeric string such as "12" is
    // converted, and Check accepts it too, so callers that must tell text from numbers have to
    // test the script type themselves.
    T Get(int i) override { return Narrow<T>(lua_tonumber(Cur(), i)); }
    T SafeGet(int i) override { return Get(i); }
    bool Check(int i) override { return lua_isnumber(Cur(), i) != 0; }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<T>()); }
    VarObject GetVarObject(int i) override { return VarObject::Box(NarrowBoxed<T>(lua_tonumber(Cur(), i))); }
};

using Converter_sbyte = Converter_number<int8_t>;
using Converter_byte = Converter_number<uint8_t>;
using Converter_short = Converter_number<int16_t>;
using Converter_ushort = Converter_number<uint16_t>;
using Converter_int = Converter_number<int32_t>;
using Converter_uint = Converter_number<uint32_t>;
using Converter_float = Converter_number<float>;
using Converter_double = Converter_number<double>;

// Any string passes, not just a numeric one, because 64-bit integers travel as decimal text: a
// script number is a double and holds whole numbers exactly only up to 2^53.
bool IsNumberOrString(int i) {
    const int type = lua_type(Cur(), i);
    return type == LUA_TNUMBER || type == LUA_TSTRING;
}

class Converter_long final : public IConverter<int64_t> {
public:
    // By its two's-complement bits: -1 goes out as 18446744073709551615.
    void Put(const int64_t& v) override { LuaRgsHelper::PutULong(static_cast<uint64_t>(v)); }
    // The inverse of Put's cast: a script number -5 becomes the unsigned value with the same 64
    // bits in GetULong, and the cast here makes it -5 again.
    int64_t Get(int i) override { return static_cast<int64_t>(LuaRgsHelper::GetULong(i)); }
    int64_t SafeGet(int i) override { return Get(i); }
    bool Check(int i) override { return IsNumberOrString(i); }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<int64_t>()); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

class Converter_ulong final : public IConverter<uint64_t> {
public:
    void Put(const uint64_t& v) override { LuaRgsHelper::PutULong(v); }
    uint64_t Get(int i) override { return LuaRgsHelper::GetULong(i); }
    uint64_t SafeGet(int i) override { return Get(i); }
    bool Check(int i) override { return IsNumberOrString(i); }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<uint64_t>()); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

class Converter_string final : public IConverter<std::string> {
public:
    // Zero-terminated: nothing after an embedded NUL reaches the script.
    void Put(const std::string& v) override { lua_pushstring(Cur(), v.c_str()); }
    // A number turns into its text (and so does its stack slot); other values read as none.
    std::string Get(int i) override {
        const int type = lua_type(Cur(), i);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
        return ReadText(Cur(), i);
    }
    std::string SafeGet(int i) override { return Get(i); }
    bool Check(int i) override { return lua_isstring(Cur(), i) != 0; }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<std::string>()); }
    VarObject GetVarObject(int i) override {
        // Gives none for a value that is not text, where Get gives an empty string. The boxed face
        // can therefore tell a missing text from an empty one.
        const int type = lua_type(Cur(), i);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
        return VarObject::Box(Get(i));
    }
};

// Takes a type either as a type handle or as a name that is looked up. Get raises a script error
// for a bad handle or name, while SafeGet logs it and gives null. Values of other script types,
// nil among them, give null silently in both.
class Converter_Type final : public IConverter<const engine::Type*> {
public:
    void Put(const engine::Type* const& v) override {
        if (!v || !LuaToAddonMgr::mTranslator) {
            lua_pushnil(Cur());
            return;
        }
        LuaToAddonMgr::mTranslator->PushObject(Cur(), std::make_unique<ValueObjectKey>(VarObject::Box(v)));
    }
    const engine::Type* Get(int i) override { return Read(i, false); }
    const engine::Type* SafeGet(int i) override { return Read(i, true); }
    bool Check(int i) override {
        lua_State* L = Cur();
        const int type = lua_type(L, i);
        if (type == LUA_TUSERDATA) {
            const LuaObjectKey* key = LuaRgsHelper::ObjectAt(i);
            return key && key->ObjectType() == &TypeOf<const engine::Type*>();
        }
        // Text counts as a type only when the name resolves, so a string argument that passes this
        // check is one that Read can turn into a type.
        if (type == LUA_TSTRING) return LuaToAddonMgr::GetType(ReadText(L, i)) != nullptr;
        return false;
    }
    void PutVarObject(const VarObject& v) override { LuaToAddonMgr::Weak::Push(v); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }

private:
    static const engine::Type* Read(int i, bool safe) {
        lua_State* L = Cur();
        const int type = lua_type(L, i);
        if (type == LUA_TUSERDATA) {
            const LuaObjectKey* key = LuaRgsHelper::ObjectAt(i);
            if (!key) {
                // With `safe` false this call does not come back: it raises the script error. The
                // return after it serves the logging case only.
                LuaRgsHelper::RgsError(safe, "null type");
                return nullptr;
            }
            if (key->ObjectType() == &TypeOf<const engine::Type*>()) return key->Value().Unbox<const engine::Type*>();
            LuaRgsHelper::RgsError(safe, "need Type, got " + key->ObjectType()->FullName());
            return nullptr;
        }
        if (type == LUA_TSTRING) {
            const std::string name = ReadText(L, i);
            if (const engine::Type* t = LuaToAddonMgr::GetType(name)) return t;
            LuaRgsHelper::RgsError(safe, "bad type name : " + name);
            return nullptr;
        }
        return nullptr;
    }
};

// Nil is a valid way to pass no function: Get gives a null handle for it and Put writes a null
// handle as nil. Check still refuses nil, so an overload chosen by type needs a real function in
// the slot.
class Converter_LuaFunction final : public IConverter<ScriptFunctionPtr> {
public:
    void Put(const ScriptFunctionPtr& v) override {
        if (v) {
            v->Push(Cur());
        } else {
            lua_pushnil(Cur());
        }
    }
    ScriptFunctionPtr Get(int i) override { return Read(i, false); }
    ScriptFunctionPtr SafeGet(int i) override { return Read(i, true); }
    bool Check(int i) override { return lua_isfunction(Cur(), i); }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<ScriptFunctionPtr>()); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }

private:
    static ScriptFunctionPtr Read(int i, bool safe) {
        lua_State* L = Cur();
        const int type = lua_type(L, i);
        if (type == LUA_TNIL) return nullptr;
        // Each read takes a registry reference of its own, so reading one function twice gives two
        // separate handles.
        if (type == LUA_TFUNCTION) return NewFunctionHandle(L, i);
        LuaRgsHelper::RgsError(safe, "Converter : bad function");
        return nullptr;
    }
};

// Carries binary data as a script string. Get gives an empty buffer, not null, for a value that is
// no text, so its callers need no null test. It also accepts a number, as the text of that number,
// although Check asks for a string.
class Converter_LuaStringBuffer final : public IConverter<LuaStringBufferPtr> {
public:
    // Every byte, zeros included.
    void Put(const LuaStringBufferPtr& v) override {
        if (!v) {
            lua_pushnil(Cur());
            return;
        }
        lua_pushlstring(Cur(), reinterpret_cast<const char*>(v->data()), v->size());
    }
    LuaStringBufferPtr Get(int i) override {
        size_t len = 0;
        const char* p = lua_tolstring(Cur(), i, &len);
        if (!p) return std::make_shared<LuaStringBuffer>();
        return std::make_shared<LuaStringBuffer>(reinterpret_cast<const uint8_t*>(p), len);
    }
    LuaStringBufferPtr SafeGet(int i) override { return Get(i); }
    bool Check(int i) override { return lua_type(Cur(), i) == LUA_TSTRING; }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<LuaStringBufferPtr>()); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

class Converter_LuaTable final : public IConverter<ScriptTablePtr> {
public:
    void Put(const ScriptTablePtr& v) override {
        if (v) {
            v->Push(Cur());
        } else {
            lua_pushnil(Cur());
        }
    }
    ScriptTablePtr Get(int i) override {
        lua_State* L = Cur();
        // A value that is no table gives a null handle and no error, so callers of Get must test
        // for null unless Check ran before.
        if (!lua_istable(L, i)) return nullptr;
        lua_pushvalue(L, i);
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return std::make_shared<bridge::ScriptHandle>(LuaToAddonMgr::mBaseState, ref, HandleState());
    }
    ScriptTablePtr SafeGet(int i) override { return Get(i); }
    bool Check(int i) override { return lua_istable(Cur(), i); }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<ScriptTablePtr>()); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

class Converter_LuaRgsTableX final : public IConverter<LuaRgsTableXPtr> {
public:
    void Put(const LuaRgsTableXPtr& v) override {
        if (v) {
            v->Push();
        } else {
            lua_pushnil(Cur());
        }
    }
    LuaRgsTableXPtr Get(int i) override {
        lua_State* L = Cur();
        // The test has to stand here, because GetTable takes a reference to whatever is in the
        // slot.
        return lua_istable(L, i) ? LuaRgsHelper::GetTable(L, i) : nullptr;
    }
    LuaRgsTableXPtr SafeGet(int i) override { return Get(i); }
    bool Check(int i) override { return lua_istable(Cur(), i); }
    void PutVarObject(const VarObject& v) override { Put(v.Unbox<LuaRgsTableXPtr>()); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

// Reading is wider than checking: Get also takes a component's handle and answers the object it
// sits on, while Check wants the scene object itself. Overloads can thus tell an object from a
// component, yet a plain read accepts both.
class Converter_GameObject final : public IConverter<engine::GameObject*> {
public:
    void Put(engine::GameObject* const& v) override { LuaToAddonMgr::PushObject(v); }
    engine::GameObject* Get(int i) override { return LuaRgsHelper::GetGameObject(i); }
    engine::GameObject* SafeGet(int i) override { return Get(i); }
    bool Check(int i) override {
        const LuaObjectKey* key = LuaRgsHelper::ObjectAt(i);
        return key && dynamic_cast<engine::GameObject*>(key->EngineObject()) != nullptr;
    }
    void PutVarObject(const VarObject& v) override { LuaToAddonMgr::Weak::Push(v); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

// Works like the scene object converter: Get accepts a scene object or any component and answers
// the transform that belongs to it, while Check demands a transform.
class Converter_Transform final : public IConverter<engine::Transform*> {
public:
    void Put(engine::Transform* const& v) override { LuaToAddonMgr::PushObject(static_cast<engine::Object*>(v)); }
    engine::Transform* Get(int i) override { return LuaRgsHelper::GetTransform(i); }
    engine::Transform* SafeGet(int i) override { return Get(i); }
    bool Check(int i) override {
        const LuaObjectKey* key = LuaRgsHelper::ObjectAt(i);
        return key && dynamic_cast<engine::Transform*>(key->EngineObject()) != nullptr;
    }
    void PutVarObject(const VarObject& v) override { LuaToAddonMgr::Weak::Push(v); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

// ---- The script vector and colour values ----

// One component of a vector or colour value: its field name, its member and what a
// missing field reads as.
template <class V>
struct ValueField {
    const char* name;
    // A pointer to member, so that one loop can read or write each component of whichever value
    // type it is given.
    float V::*member;
    float missing;
};

// Left undefined for other types, so using PushValue, ReadValue or NewValue with one fails at
// compile time. The order of `fields` is also the order of the constructor's arguments in
// NewValue, so reordering entries changes what scripts get.
template <class V>
struct ValueLayout;
template <>
struct ValueLayout<engine::Vector2> {
    static constexpr ValueField<engine::Vector2> fields[] = {{"x", &engine::Vector2::x, 0},
                                                             {"y", &engine::Vector2::y, 0}};
};
template <>
struct ValueLayout<engine::Vector3> {
    static constexpr ValueField<engine::Vector3> fields[] = {
        {"x", &engine::Vector3::x, 0}, {"y", &engine::Vector3::y, 0}, {"z", &engine::Vector3::z, 0}};
};
template <>
struct ValueLayout<engine::Color> {
    // Alpha alone is 1 when missing, so a colour given by three components is opaque.
    static constexpr ValueField<engine::Color> fields[] = {{"r", &engine::Color::r, 0},
                                                           {"g", &engine::Color::g, 0},
                                                           {"b", &engine::Color::b, 0},
                                                           {"a", &engine::Color::a, 1}};
};

template <class V>
void PushValue(lua_State* L, const V& v) {
    // The table is created with room for its named fields, so that filling it does not make it
    // grow.
    lua_createtable(L, 0, static_cast<int>(std::size(ValueLayout<V>::fields)));
    for (const ValueField<V>& f : ValueLayout<V>::fields) {
        lua_pushnumber(L, v.*f.member);
        lua_setfield(L, -2, f.name);
    }
    // The metatable is what marks the table as this type; Converter_value::Check compares against
    // it. A table with the same fields but without it can be read by ReadValue but does not pass
    // the check.
    LuaRgsHelper::PushValueMetatable(L, TypeOf<V>());
    lua_setmetatable(L, -2);
}

template <class V>
V ReadValue(lua_State* L, int i) {
    V v;
    const bool table = lua_istable(L, i);
    // A relative index is turned into an absolute one, so that it names the same slot whatever is
    // pushed later: with three values on the stack, -1 becomes 3. Pseudo-indices, from
    // LUA_REGISTRYINDEX down, stay as they are.
    if (i < 0 && i > LUA_REGISTRYINDEX) i = lua_gettop(L) + i + 1;
    for (const ValueField<V>& f : ValueLayout<V>::fields) {
        float value = f.missing;
        if (table) {
            lua_getfield(L, i, f.name);
            // Only nil counts as missing. A field that holds something other than a number reads
            // as 0 through lua_tonumber, which for alpha is not the same as leaving it out: nil
            // gives 1, a table gives 0.
            if (!lua_isnil(L, -1)) value = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        v.*f.member = value;
    }
    return v;
}

// Components from the arguments; a missing one as the layout says.
template <class V>
int NewValue(lua_State* L) {
    // Called as a script constructor. Color(1, 0.5) gives r 1, g 0.5, b 0 and a 1, and arguments
    // beyond the last field are ignored.
    V v;
    int slot = 1;
    for (const ValueField<V>& f : ValueLayout<V>::fields) {
        v.*f.member = lua_isnoneornil(L, slot) ? f.missing : static_cast<float>(lua_tonumber(L, slot));
        ++slot;
    }
    PushValue(L, v);
    return 1;
}

template <class V>
class Converter_value final : public IConverter<V> {
public:
    void Put(const V& v) override { PushValue(Cur(), v); }
    V Get(int i) override { return ReadValue<V>(Cur(), i); }
    V SafeGet(int i) override { return Get(i); }
    // Only a value made as one of this type: a plain table, or another kind, is refused.
    bool Check(int i) override {
        lua_State* L = Cur();
        // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves
        // the stack balanced. Past this point there are two values to pop: the table's metatable
        // and the registered one.
        if (!lua_istable(L, i) || !lua_getmetatable(L, i)) return false;
        const std::string& name = LuaRgsHelper::MetatableName(TypeOf<V>());
        lua_getfield(L, LUA_REGISTRYINDEX, name.c_str());
        // Compares by identity, without running any script comparison: both must be the very table
        // registered under this type's name.
        const bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        return same;
    }
    // A vector is no boxed value: the general value face has none to give or take.
    void PutVarObject(const VarObject&) override { lua_pushnil(Cur()); }
    VarObject GetVarObject(int) override { return {}; }
};

using Converter_Vector2 = Converter_value<engine::Vector2>;
using Converter_Vector3 = Converter_value<engine::Vector3>;
using Converter_Color = Converter_value<engine::Color>;

// Blanks around the name are ignored; exact case.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads an optional sign and decimal digits, with nothing else allowed before, between or after.
// `out` is written only on success.
bool ParseDecimal(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    bool negative = false;
    if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    // A numeral outside the 64-bit range is no number, as the platform's parser says.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so `v` cannot overflow. With v at 922337203685477580 and the
        // digit 8, a positive number is refused since (limit - 8) / 10 is one less, while a
        // negative one passes and gives exactly -2^63.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    // Negated while still unsigned: the magnitude 2^63 has no positive int64_t, so negating after
    // the cast would overflow.
    out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

// The platform's enum parser: names (or numerals) separated by commas, or'ed together.
int64_t ParseEnum(const engine::Type& t, std::string_view text) {
    // With a type where A is 1, the text "A, 4" gives 1 | 4 = 5. One piece that is neither a name
    // nor a numeral fails the whole text by an exception, which IsEnum turns into false and
    // GetEnum lets through to its caller.
    int64_t result = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view piece =
            Trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        long long value = 0;
        int64_t number = 0;
        // Names are tried before numerals, so the numeric reading applies only to a piece the type
        // does not know as a name.
        if (t.EnumValue(piece, value)) {
            result |= static_cast<int64_t>(value);
        } else if (ParseDecimal(piece, number)) {
            result |= number;
        } else {
            throw std::runtime_error("Requested value '" + std::string(piece) + "' was not found in " + t.FullName());
        }
        if (comma == std::string_view::npos) return result;
        start = comma + 1;
    }
}

}  // namespace

// ---- Fallbacks of the boxed face ----

class LuaRgsHelper::VarObjectConverter_class final : public LuaRgsHelper::IVarObjectConverter {
public:
    // Keeps the descriptor's address, so the type must outlive the converter, which stays in the
    // registry.
    explicit VarObjectConverter_class(const engine::Type& t) : type(&t) {}
    // Anything that stands for no object passes.
    bool Check(int i) override {
        const LuaObjectKey* key = ObjectAt(i);
        if (!key) return true;
        const engine::Type* t = key->ObjectType();
        return t && t->IsAssignableTo(*type);
    }
    void PutVarObject(const VarObject& v) override { LuaToAddonMgr::Weak::Push(v); }
    VarObject GetVarObject(int i) override {
        const LuaObjectKey* key = ObjectAt(i);
        if (!key) return {};
        const engine::Type* t = key->ObjectType();
        // A handle of an unrelated class reads as none instead of raising an error. Since no
        // object also reads as none, callers that must tell the two apart use Check, which passes
        // the empty case and refuses the unrelated one.
        return t && t->IsAssignableTo(*type) ? key->Value() : VarObject();
    }
    const engine::Type* type;
};

// An enum value goes out to the script as its text and not as a number. Coming back, GetEnum
// accepts text, a number or a handle of the same enum type.
class LuaRgsHelper::VarObjectConverter_enum final : public LuaRgsHelper::IVarObjectConverter {
public:
    explicit VarObjectConverter_enum(const engine::Type& t) : type(&t) {}
    bool Check(int i) override { return IsEnum(i, *type); }
    void PutVarObject(const VarObject& v) override {
        const std::string text = v.ToString();
        lua_pushlstring(L(), text.data(), text.size());
    }
    VarObject GetVarObject(int i) override { return GetEnum(i, *type); }
    const engine::Type* type;
};

// ---- SafeCall ----

LuaRgsHelper::SafeCall::GuardL::~GuardL() { LuaToAddonMgr::m_L = L; }

namespace {

// Stands in for a function registered empty, so that the entry point never tests for one.
int NoFunction(lua_State* L) {
    lua_pushliteral(L, "SafeCallApi : no function");
    return lua_error(L);
}

}  // namespace

// Stores the function and answers its index, counted from 1, because PushClosure takes 0 to mean
// no function. The first function goes into slot 0 and gets index 1, which is why Call subtracts
// one. The table doubles when it is full.
int LuaRgsHelper::SafeCall::Make(std::string_view name, NativeFunction fn) {
    if (mCacheInfos.empty()) mCacheInfos.resize(kInitialSlots);
    if (mCount == static_cast<int>(mCacheInfos.size())) mCacheInfos.resize(static_cast<size_t>(mCount) * 2);
    Info& info = mCacheInfos[static_cast<size_t>(mCount)];
    info.name = name;
    info.function = fn ? std::move(fn) : NativeFunction(NoFunction);
    return ++mCount;
}

void LuaRgsHelper::SafeCall::Push(std::string_view name, NativeFunction fn) { Push(name, std::move(fn), 0); }

void LuaRgsHelper::SafeCall::Push(std::string_view name, NativeFunction fn, int upCount) {
    const int index = Make(name, std::move(fn));
    PushClosure(index, upCount);
}

void LuaRgsHelper::SafeCall::PushClosure(int fnIdx) { PushClosure(fnIdx, 0); }

void LuaRgsHelper::SafeCall::PushClosure(int fnIdx, int upCount) {
    lua_State* L = Cur();
    // Takes the upvalues off as a real closure would, so the stack changes by the same amount on
    // both ways: `upCount` values go and one value comes.
    if (fnIdx == 0) {
        lua_pop(L, upCount);
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<intptr_t>(fnIdx)));
    // Slides the index below the caller's upvalues. With values a and b and `upCount` 2, the stack
    // a, b, index becomes index, a, b. Call therefore finds the index as upvalue 1, and the
    // function's own upvalues start at 2.
    lua_insert(L, -(upCount + 1));
    lua_pushcclosure(L, mCallPtr, upCount + 1);
}

namespace {

constexpr std::string_view kTracebackHeading = "\nstack traceback:";

// The script error for the exception in flight (called inside a handler only).
std::string CaughtErrorText() {
    // Rethrows the exception in flight to sort it by type, so it must run while one is being
    // handled; a bare throw without one ends the process.
    const std::string_view prefix = LuaRgsHelper::SafeCall::kExceptionPrefix;
    try {
        throw;
    } catch (const std::exception& e) {
        const std::string_view what = e.what();
        if (what.substr(0, prefix.size()) == prefix) {
            // An inner entry point's error, back through a protected call of the game: it
            // passes on as it is, up to the traceback the next protected call added (the
            // first one already shows the whole stack).
            const size_t first = what.find(kTracebackHeading);
            // For a text with a message and two tracebacks, the result ends just before the second
            // heading. With one traceback or none the position is npos, and the whole text is
            // kept.
            const size_t second = first == std::string_view::npos
                                      ? first
                                      : what.find(kTracebackHeading, first + kTracebackHeading.size());
            return std::string(what.substr(0, second));
        }
        std::string text(prefix);
        text += FWDebugUtil::ExceptionText(e);
        return text;
    } catch (...) {
        std::string text(prefix);
        text += "unknown exception";
        return text;
    }
}

[[noreturn, gnu::noinline, gnu::cold]] void RaiseBadIndex(lua_State* L, intptr_t index) {
    char text[64];
    std::snprintf(text, sizeof text, "SafeCallApi : bad function index %" PRIdPTR, index);
    lua_pushstring(L, text);
    lua_error(L);
    std::terminate();  // lua_error does not return
}

// A call from a script thread: that thread is the current state for the duration, and the
// previous one is back before an exception becomes the script error.
[[gnu::noinline]] int CallOnThread(lua_State* L, const LuaRgsHelper::NativeFunction& function) {
    try {
        LuaRgsHelper::SafeCall::GuardL guard(LuaToAddonMgr::m_L);
        LuaToAddonMgr::m_L = L;
        return function(L);
    } catch (...) {
        LuaRgsHelper::RaiseCaught(L);
    }
}

}  // namespace

// Kept out of the entry point's own frame: only a failing call pays for the text.
[[gnu::noinline, gnu::cold]] void LuaRgsHelper::RaiseCaught(lua_State* L) {
    // The script runtime unwinds its own errors as a C++ exception, so a catch-all sees those too.
    // They are passed on untouched; turning them into text here would replace the error value the
    // script raised.
    if (LuaRaw::IsScriptError()) throw;
    const std::string text = CaughtErrorText();
    lua_pushlstring(L, text.data(), text.size());
    lua_error(L);
    std::terminate();  // lua_error does not return
}

int LuaRgsHelper::SafeCall::Call(lua_State* L) {
    // The light userdata carries the index as its pointer value and is never followed. If it is
    // missing the result is 0, and subtracting one from that wraps to the largest unsigned value,
    // which the test below refuses.
    const intptr_t index = reinterpret_cast<intptr_t>(lua_touserdata(L, lua_upvalueindex(1)));
    // One unsigned test for both ends of 1 .. mCount.
    if (static_cast<uintptr_t>(index - 1) >= static_cast<uintptr_t>(mCount)) [[unlikely]]
        RaiseBadIndex(L, index);
    const NativeFunction& function = mCacheInfos[static_cast<size_t>(index - 1)].function;
    if (L != LuaToAddonMgr::m_L) [[unlikely]]
        return CallOnThread(L, function);
    // Plain C functions are called directly inside the handler here, without going through the
    // wrapper of a general callable.
    if (lua_CFunction raw = function.raw()) {
        try {
            return raw(L);
        } catch (...) {
            RaiseCaught(L);
        }
    }
    // Handed on: the callable's guarded form catches for itself.
    return function.CallGuarded(L);
}

// ---- Registration ----

void LuaRgsHelper::RgsModule::Dispose() {
    // Closes the registration by cutting the stack back to its height before the table was opened.
    // The flag makes a second call harmless to values pushed in between, which another cut would
    // drop.
    if (mDisposed) return;
    mDisposed = true;
    if (lua_State* L = Cur()) lua_settop(L, origTop);
}

void LuaRgsHelper::RgsObject::Dispose() {
    // Same rule as for a module; here the cut removes both the class table and its metatable.
    if (mDisposed) return;
    mDisposed = true;
    if (lua_State* L = Cur()) lua_settop(L, origTop);
}

int LuaRgsHelper::ClassTypeF::Getter(lua_State*) const { return Put<const engine::Type*>(mType); }

LuaRgsHelper::RgsModule LuaRgsHelper::RgsM(std::string_view name) {
    if (OpenObserver) OpenObserver(name);
    // Measured before the push, so that Dispose removes the module table as well as anything left
    // above it.
    const int top = lua_gettop(Cur());
    PushModule(name);
    return RgsModule(top);
}

LuaRgsHelper::RgsObject LuaRgsHelper::RgsClass(std::string_view name, const engine::Type& type,
                                               const engine::Type* baseType) {
    if (OpenObserver) OpenObserver(name);
    const int top = lua_gettop(Cur());
    PushObjectMetatable(name, type, baseType);
    return RgsObject(top);
}

void LuaRgsHelper::PushModule(std::string_view name) {
    lua_State* L = Cur();
    // Walks from the globals down, one name piece at a time, keeping just the current table on the
    // stack. For "A.B" it finds or creates A in the globals, then B in A, and leaves B on top.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (true) {
        const size_t dot = name.find(LuaToAddonMgr::mDotSep[0], start);
        const std::string_view piece = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        lua_pushlstring(L, piece.data(), piece.size());
        // Raw access on purpose of the walk: a metatable on the globals or on a module neither
        // answers for a missing name nor intercepts the new entry.
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, piece.data(), piece.size());
            lua_pushvalue(L, -2);
            // The stack holds the parent, the new table, the name and a second copy of the new
            // table, so -4 is the parent. The first copy stays on top as the next current table.
            lua_rawset(L, -4);
        } else if (!lua_istable(L, -1)) {
            // The offending value and its parent go before the throw, so the caller's stack is as
            // it was. Tables already created for earlier pieces remain.
            lua_pop(L, 2);
            throw std::runtime_error("Bad module name " + std::string(name));
        }
        lua_remove(L, -2);
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

namespace {

// Pushes the registry table named `name`, creating and registering it when missing.
void PushRegistryTable(lua_State* L, const std::string& name) {
    // Leaves one table on the stack whether found or made. A value under that name that is not a
    // table is replaced.
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

// Expects the class table on top of the stack and leaves only it there. The metatable lives in the
// registry under the type's name, and the class table gets it as its own metatable.
void LuaRgsHelper::CreateMetatable(const engine::Type& type, const engine::Type* baseType) {
    lua_State* L = Cur();
    const int top = lua_gettop(L);
    PushRegistryTable(L, MetatableName(type));
    const int meta = lua_gettop(L);
    if (baseType) {
        // Creates the base's table when the base has not been registered yet. Registering the base
        // later finds and fills this same table, so a derived class may be opened before its base.
        PushRegistryTable(L, MetatableName(*baseType));
        lua_setmetatable(L, meta);
    }
    bridge::MetaHandlers::InstallIndexHandlers(L, meta);
    lua_pushliteral(L, "__call");
    // The handler is fetched from the registry by name and has to be there already: if the lookup
    // gives nil, storing it leaves the class without a call handler and raises no error.
    lua_pushstring(L, bridge::MetaHandlers::kCallName);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawset(L, meta);
    lua_pushliteral(L, "__gc");
    lua_pushcfunction(L, bridge::ScriptObjectRegistry::Collect);
    lua_rawset(L, meta);
    // This link is also how PushObjectMetatable recognises a class opened before, so that a second
    // opening adds to the existing metatable and does not build it again.
    lua_pushvalue(L, meta);
    lua_setmetatable(L, top);
    lua_settop(L, top);
}

void LuaRgsHelper::PushObjectMetatable(std::string_view name, const engine::Type& type, const engine::Type* baseType) {
    lua_State* L = Cur();
    PushModule(name);
    // lua_getmetatable pushes nothing when it fails, hence the second call after creation. In both
    // cases the class table and then its metatable end up on the stack, so FunctionX and PropertyX
    // store into the metatable.
    if (!lua_getmetatable(L, -1)) {
        CreateMetatable(type, baseType);
        lua_getmetatable(L, -1);
    }
    // One text function serves the classes: it is made at the first opening, and a negative value
    // means that has not happened yet. Making it once also avoids using up a SafeCall entry for
    // each class.
    if (RgsRef_tostring < 0) {
        SafeCall::Push("__tostring", __tostring);
        RgsRef_tostring = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    if (LuaToAddonMgr::m_ref___tostring > 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, LuaToAddonMgr::m_ref___tostring);
    } else {
        lua_pushliteral(L, "__tostring");
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, RgsRef_tostring);
    lua_rawset(L, -3);
}

// Needs the target table on top of the stack and leaves it there. The value is stored raw, so a
// function already under the name is replaced without running a metatable's handler.
void LuaRgsHelper::FunctionX(std::string_view name, NativeFunction func) {
    lua_State* L = Cur();
    lua_pushlstring(L, name.data(), name.size());
    SafeCall::Push(name, std::move(func));
    lua_rawset(L, -3);
}

void LuaRgsHelper::PropertyX(std::string_view name, NativeFunction getter, NativeFunction setter) {
    lua_State* L = Cur();
    lua_pushlstring(L, name.data(), name.size());
    // A property is stored as a pair, the getter at 1 and the setter at 2. A read-only property
    // leaves slot 2 nil, and a write-only one leaves slot 1 nil.
    lua_createtable(L, 2, 0);
    if (getter) {
        SafeCall::Push(name, std::move(getter));
        lua_rawseti(L, -2, 1);
    }
    if (setter) {
        SafeCall::Push(name, std::move(setter));
        lua_rawseti(L, -2, 2);
    }
    lua_rawset(L, -3);
}

void LuaRgsHelper::ClassType(const engine::Type& type) {
    LuaToAddonMgr::AddType(type);
    FunctionX("GetClassType", [f = ClassTypeF(type)](lua_State* L) { return f.Getter(L); });
}

// Two ways out: with `safe` it logs and returns, so the caller must go on to give a default;
// without it the message is raised as a script error and control does not come back.
void LuaRgsHelper::RgsError(bool safe, std::string_view msg) {
    if (safe) {
        FWDebugUtil::LogError(msg);
        return;
    }
    lua_State* L = Cur();
    lua_pushlstring(L, msg.data(), msg.size());
    lua_error(L);
}

int LuaRgsHelper::__tostring(lua_State* L) {
    const VarObject o = GetVarObject(1);
    if (o.IsNone()) {
        lua_pushliteral(L, "(bad type)");
        return 1;
    }
    const std::string text = o.ToString();
    // Room for the colon, the blank, eight digits and the closing zero, 11 characters in all. A
    // hash code of 255 is written as ": 000000FF".
    char hash[12];
    std::snprintf(hash, sizeof hash, ": %08X", static_cast<uint32_t>(o.GetHashCode()));
    lua_pushlstring(L, text.data(), text.size());
    lua_pushstring(L, hash);
    lua_concat(L, 2);
    return 1;
}

// ---- Converter registry ----

void LuaRgsHelper::InitConverters() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a nested call returns at once. IsType and GetVarConverter
    // call this on each use, since a lookup before set-up would miss the fixed converters and, for
    // example, treat a number type as a class.
    done = true;
    std::memset(bufferUlong, 0, sizeof bufferUlong);
    RgsConverter<VarObject, Converter_object>();
    RgsConverter<bool, Converter_bool>();
    RgsConverter<int8_t, Converter_sbyte>();
    RgsConverter<uint8_t, Converter_byte>();
    RgsConverter<int16_t, Converter_short>();
    RgsConverter<uint16_t, Converter_ushort>();
    RgsConverter<int32_t, Converter_int>();
    RgsConverter<uint32_t, Converter_uint>();
    RgsConverter<int64_t, Converter_long>();
    RgsConverter<uint64_t, Converter_ulong>();
    RgsConverter<float, Converter_float>();
    RgsConverter<double, Converter_double>();
    RgsConverter<std::string, Converter_string>();
    RgsConverter<const engine::Type*, Converter_Type>();
    RgsConverter<ScriptFunctionPtr, Converter_LuaFunction>();
    RgsConverter<LuaStringBufferPtr, Converter_LuaStringBuffer>();
    RgsConverter<ScriptTablePtr, Converter_LuaTable>();
    RgsConverter<LuaRgsTableXPtr, Converter_LuaRgsTableX>();
    RgsConverter<engine::GameObject*, Converter_GameObject>();
    RgsConverter<engine::Transform*, Converter_Transform>();
    RgsConverter<engine::Vector2, Converter_Vector2>();
    RgsConverter<engine::Vector3, Converter_Vector3>();
    RgsConverter<engine::Color, Converter_Color>();
}

void LuaRgsHelper::OpenValueTypes(lua_State* L) {
    // Creates the marking metatables ahead of the first value; the pop only balances the stack, as
    // the registry keeps them. Vector2 gets its metatable but no global constructor here.
    for (const engine::Type* type : {&TypeOf<engine::Vector2>(), &TypeOf<engine::Vector3>(), &TypeOf<engine::Color>()}) {
        PushValueMetatable(L, *type);
        lua_pop(L, 1);
    }
    lua_pushcfunction(L, NewValue<engine::Vector3>);
    lua_setglobal(L, "Vector3");
    lua_pushcfunction(L, NewValue<engine::Color>);
    lua_setglobal(L, "Color");
}

void LuaRgsHelper::PushValueMetatable(lua_State* L, const engine::Type& type) {
    // Pushes the table already registered under the name, or a new one the first time. PushValue
    // can therefore call it for each value and still give all values of a type the same metatable.
    luaL_newmetatable(L, MetatableName(type).c_str());
}

void LuaRgsHelper::RgsConverter(const engine::Type& type, IVarObjectConverter* obj) {
    ConverterRegistry& r = Registry();
    // A second registration for the same type takes over in both maps.
    r.converters[&type] = obj;
    r.varConverters[&type] = obj;
}

const LuaRgsHelper::ConverterMap& LuaRgsHelper::Converters() { return Registry().converters; }

const LuaRgsHelper::ConverterMap& LuaRgsHelper::VarConverters() { return Registry().varConverters; }

// Looks among registered converters only and makes none. Null tells IsType to judge the value
// itself.
LuaRgsHelper::IVarObjectConverter* LuaRgsHelper::FindConverter(const engine::Type& type) {
    ConverterRegistry& r = Registry();
    auto it = r.converters.find(&type);
    return it == r.converters.end() ? nullptr : it->second;
}

// Takes ownership: the pointer must come from new and must not be deleted or adopted again
// elsewhere.
void LuaRgsHelper::Adopt(IVarObjectConverter* c) { Registry().owned.emplace_back(c); }

// Unlike FindConverter this answers for every type: a type without a registered converter gets an
// enum or a class fallback, which is stored so that the next request finds it.
LuaRgsHelper::IVarObjectConverter* LuaRgsHelper::GetVarConverter(const engine::Type& type) {
    InitConverters();
    ConverterRegistry& r = Registry();
    auto it = r.varConverters.find(&type);
    if (it != r.varConverters.end() && it->second) return it->second;
    IVarObjectConverter* made = nullptr;
    if (type.IsEnum()) {
        made = new VarObjectConverter_enum(type);
    } else {
        made = new VarObjectConverter_class(type);
    }
    Adopt(made);
    r.varConverters[&type] = made;
    return made;
}

// Pushed by length, so embedded zeros reach the script; a std::string sent through
// Converter_string ends at the first zero.
int LuaRgsHelper::Put(std::string_view v) {
    lua_pushlstring(Cur(), v.data(), v.size());
    return 1;
}

int LuaRgsHelper::Put(const char* v) {
    if (v) {
        lua_pushstring(Cur(), v);
    } else {
        lua_pushnil(Cur());
    }
    return 1;
}

void LuaRgsHelper::PutVarObject(const VarObject& v) {
    if (v.IsNone()) {
        lua_pushnil(Cur());
        return;
    }
    GetVarConverter(*v.GetType())->PutVarObject(v);
}

VarObject LuaRgsHelper::GetVarObject(int idx) {
    lua_State* L = Cur();
    switch (lua_type(L, idx)) {
        case LUA_TBOOLEAN:
            return VarObject::Box(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            // Script numbers box as double even when they are whole. A caller that wants another
            // number type uses the overload with a type, which narrows through that type's
            // converter.
            return VarObject::Box(static_cast<double>(lua_tonumber(L, idx)));
        case LUA_TSTRING:
            return VarObject::Box(ReadText(L, idx));
        case LUA_TFUNCTION:
            return VarObject::Box(NewFunctionHandle(L, idx));
        case LUA_TUSERDATA: {
            const LuaObjectKey* key = ObjectAt(idx);
            return key ? key->Value() : VarObject();
        }
        default:  // none, nil, light userdata, tables, threads
            return {};
    }
}

VarObject LuaRgsHelper::GetVarObject(int idx, const engine::Type& t) { return GetVarConverter(t)->GetVarObject(idx); }

// Writes the digits from the end of the buffer backwards. For 305 the characters land at 30, 29
// and 28, and the length is 31 - 28 = 3. The loop tests at its end, so 0 gives one digit, and the
// longest value has 20 digits, well within the buffer.
void LuaRgsHelper::PutULong(uint64_t v) {
    bufferUlong[31] = 0;
    int pos = 31;
    do {
        bufferUlong[--pos] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    lua_pushlstring(Cur(), bufferUlong + pos, static_cast<size_t>(31 - pos));
}

uint64_t LuaRgsHelper::GetULong(int idx) {
    lua_State* L = Cur();
    switch (lua_type(L, idx)) {
        case LUA_TSTRING: {
            size_t len = 0;
            const char* p = lua_tolstring(L, idx, &len);
            // The parser takes its length as an int, so a longer string is cut to the largest int
            // instead of wrapping to a negative count.
            const int count = len > static_cast<size_t>(std::numeric_limits<int>::max())
                                  ? std::numeric_limits<int>::max()
                                  : static_cast<int>(len);
            return LuaToMB::ParseULong(reinterpret_cast<const uint8_t*>(p), count);
        }
        case LUA_TNUMBER:
            // Goes through the signed conversion, so -1 keeps its bits and reads as all ones. A
            // number above the signed range clamps: 1e19 gives 9223372036854775807, so larger
            // values need to come as text.
            return static_cast<uint64_t>(ToInt64(lua_tonumber(L, idx)));
        default:
            return 0;
    }
}

LuaRgsTableXPtr LuaRgsHelper::GetTable(lua_State* L, int idx) {
    // The copy is what luaL_ref takes off, so the slot and the stack height stay unchanged. The
    // type is not checked here.
    lua_pushvalue(L, idx);
    return std::make_shared<LuaRgsTableX>(luaL_ref(L, LUA_REGISTRYINDEX));
}

// ---- Stack access ----

bool LuaRgsHelper::IsArg(int idx) { return lua_type(Cur(), idx) != LUA_TNONE; }

// True for an explicit nil only. A slot past the last argument has the type LUA_TNONE and answers
// false, which lets callers tell a passed nil from an omitted argument.
bool LuaRgsHelper::IsNil(int idx) { return lua_type(Cur(), idx) == LUA_TNIL; }

bool LuaRgsHelper::IsTable(int idx) { return lua_type(Cur(), idx) == LUA_TTABLE; }

bool LuaRgsHelper::IsType(int idx, const engine::Type& t) {
    InitConverters();
    // A registered converter decides by its own rule. Without one the value must be present and
    // assignable to the type, so nil fails here, although the class fallback's own Check would let
    // it pass.
    if (IVarObjectConverter* c = FindConverter(t)) return c->Check(idx);
    const VarObject v = GetVarObject(idx);
    return !v.IsNone() && v.GetType()->IsAssignableTo(t);
}

bool LuaRgsHelper::CheckTypes(int begin, const engine::Type& t0) { return IsType(begin, t0); }

// Used to tell overloads apart by consecutive arguments starting at `begin`; it stops at the first
// one that does not fit.
bool LuaRgsHelper::CheckTypes(int begin, const engine::Type& t0, const engine::Type& t1) {
    return IsType(begin, t0) && IsType(begin + 1, t1);
}

bool LuaRgsHelper::CheckTypes(int begin, const engine::Type& t0, const engine::Type& t1, const engine::Type& t2) {
    return IsType(begin, t0) && IsType(begin + 1, t1) && IsType(begin + 2, t2);
}

int LuaRgsHelper::PutNil() {
    lua_pushnil(Cur());
    return 1;
}

engine::GameObject* LuaRgsHelper::GetGameObject(int i) {
    const LuaObjectKey* key = ObjectAt(i);
    engine::Object* obj = key ? key->EngineObject() : nullptr;
    if (!obj) return nullptr;
    // Type tests by descriptor: cheaper than casts on a path every object argument takes.
    const engine::Type& type = obj->GetType();
    if (&type == &engine::GameObject::StaticType()) return static_cast<engine::GameObject*>(obj);
    // A component stands for the object it is attached to, so scripts may pass either. Other
    // engine objects, and handles whose object is gone, give null; the type test must come before
    // the cast, which checks nothing itself.
    if (type.IsComponent()) return static_cast<engine::Component*>(obj)->gameObject();
    return nullptr;
}

engine::Transform* LuaRgsHelper::GetTransform(int i) {
    const LuaObjectKey* key = ObjectAt(i);
    engine::Object* obj = key ? key->EngineObject() : nullptr;
    if (!obj) return nullptr;
    // By descriptor, as GetGameObject: every transform row of the scene-object class reads here.
    const engine::Type& type = obj->GetType();
    // A scene object and an ordinary component both lead to their transform, and a transform is
    // answered as itself. Null means no live engine object or one of another kind.
    if (&type == &engine::GameObject::StaticType()) return static_cast<engine::GameObject*>(obj)->transform();
    if (&type == &engine::Transform::StaticType()) return static_cast<engine::Transform*>(obj);
    if (type.IsComponent()) return static_cast<engine::Component*>(obj)->transform();
    return nullptr;
}

bool LuaRgsHelper::IsEnum(int idx, const engine::Type& t) {
    try {
        lua_State* L = Cur();
        switch (lua_type(L, idx)) {
            case LUA_TNUMBER:
                // Any number passes, whether or not the enum names that value.
                return true;
            case LUA_TUSERDATA: {
                const LuaObjectKey* key = ObjectAt(idx);
                return key && key->ObjectType() == &t;
            }
            case LUA_TSTRING:
                // Parsed only to see whether it throws, and the result is dropped. GetEnum parses
                // the text again when it reads the value.
                ParseEnum(t, TextView(L, idx));
                return true;
            default:
                return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

VarObject LuaRgsHelper::GetEnum(int idx, const engine::Type& t) {
    lua_State* L = Cur();
    switch (lua_type(L, idx)) {
        case LUA_TNUMBER:
            // The fraction is cut off: 2.9 gives the enum value 2.
            return VarObject::Enum(t, ToInt32(lua_tonumber(L, idx)));
        case LUA_TUSERDATA: {
            const LuaObjectKey* key = ObjectAt(idx);
            // The type must match exactly; a value of another enum reads as none even when its
            // number would fit.
            return key && key->ObjectType() == &t ? key->Value() : VarObject();
        }
        case LUA_TSTRING:
            return VarObject::Enum(t, ParseEnum(t, TextView(L, idx)));
        default:
            return {};
    }
}

LuaObjectKey* LuaRgsHelper::ObjectAt(int i) { return LuaToAddonMgr::Weak::GetObject(i); }

std::string LuaRgsHelper::ObjectTypeName(const LuaObjectKey* key) {
    // Answers "null" both for no entry and for one whose object is gone, so a message can be built
    // without testing first.
    const engine::Type* t = key ? key->ObjectType() : nullptr;
    return t ? t->FullName() : std::string("null");
}

void LuaRgsHelper::ArgError(int slot, std::string_view msg) {
    lua_State* L = Cur();
    // The error message names the argument by number, so a relative slot is made absolute first:
    // with three arguments, -1 is reported as argument 3.
    if (slot < 0 && slot > LUA_REGISTRYINDEX) slot = lua_gettop(L) + slot + 1;
    // Copied because the view need not end in a zero, which luaL_argerror relies on.
    const std::string text(msg);
    luaL_argerror(L, slot, text.c_str());
    std::terminate();  // luaL_argerror does not return
}

}  // namespace quillon
