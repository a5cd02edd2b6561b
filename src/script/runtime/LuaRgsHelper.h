// The binding API through which game classes expose functions to scripts and exchange
// values with them:
// - registration: libraries (plain tables by dotted name) and classes (tables whose
//   metatable is the per-type metatable of a game or engine type), functions and
//   getter/setter properties;
// - the one native entry point (`SafeCall`) every script-side game function is a closure
//   of: it checks the entry index, runs the function with the calling script thread as
//   the host's current state, and turns a C++ exception into a script error;
// - value conversion both ways, by converter per type, lenient by design;
// - the stack tests game functions use before they read their arguments;
// - protected calls into scripts, the callable wrappers handed to the engine and the
//   toolkit, and the script entry of a widget's event list.
// Everything works on the host's current state (`LuaToAddonMgr::m_L`). Main thread only.
#pragma once

#include <cstddef>
#include <cstring>
#include <lua.hpp>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/FWDebugUtil.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "script/runtime/LuaObjectKey.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/TypeOf.h"
#include "script/runtime/VarObject.h"
#include "toolkit/EventList.h"

// The runtime's macro of this name tests a condition; the game's `luaL_argcheck` below
// tests the exact argument count and takes its place.
#undef luaL_argcheck

namespace quillon {

// The script vector and colour values: fixed converters only, no boxed form.
template <class T>
inline constexpr bool kIsScriptValue =
    std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3> || std::is_same_v<T, engine::Color>;

// Types that have a converter: the fixed ones (the script vector and colour values among
// them), enums, engine and game classes by pointer, and class objects by shared pointer.
// Any other value type has none.
template <class T>
inline constexpr bool kConvertible =
    std::is_enum_v<T> || std::is_pointer_v<T> || IsSharedPtr<T>::value || std::is_same_v<T, bool> ||
    std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
    std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
    std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, float> ||
    std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, VarObject> ||
    kIsScriptValue<T>;

class LuaRgsHelper {
public:
    // Inside a catch handler around a game function: raises the entry point's script error
    // for the exception in flight; the script runtime's own error unwinding passes on.
    [[noreturn]] static void RaiseCaught(lua_State* L);

    // A game function: reads its arguments from the state, pushes its results and returns
    // their number. A plain native function is kept as it is; any other callable (a
    // capturing lambda) is called through a plain function with a context. The context is
    // the callable's own bytes when they fit a pointer and copy as bytes (a lambda
    // capturing one pointer or number), else the callable moved to the heap. A callable
    // also has a guarded form that turns its exceptions into script errors itself, so that
    // the entry point can hand the call on without a frame of its own.
    class NativeFunction {
    public:
        using Invoke = int (*)(void* context, lua_State* L);

        NativeFunction() = default;
        NativeFunction(std::nullptr_t) {}
        NativeFunction(lua_CFunction fn) : mRaw(fn) {}
        template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, NativeFunction> &&
                                                std::is_invocable_r_v<int, std::decay_t<F>&, lua_State*>,
                                            int> = 0>
        NativeFunction(F&& f) {
            using D = std::decay_t<F>;
            if constexpr (std::is_convertible_v<D, lua_CFunction>) {
                mRaw = static_cast<lua_CFunction>(f);
            } else {
                if constexpr (std::is_constructible_v<bool, const D&>) {
                    if (!static_cast<bool>(f)) return;  // an empty std::function
                }
                // A callable that keeps state between calls (a mutable lambda) needs a home.
                constexpr bool kInBytes = std::is_trivially_copyable_v<D> && sizeof(D) <= sizeof(void*) &&
                                          alignof(D) <= alignof(void*) &&
                                          std::is_invocable_r_v<int, const D&, lua_State*>;
                if constexpr (kInBytes) {
                    std::memcpy(&mContext, &f, sizeof(D));
                } else {
                    mContext = new D(std::forward<F>(f));
                    mDelete = [](void* context) { delete static_cast<D*>(context); };
                }
                mCall = &CallIn<D, kInBytes>;
                mGuarded = &CallGuarded<D, kInBytes>;
            }
        }
        NativeFunction(NativeFunction&& other) noexcept { Take(other); }
        NativeFunction& operator=(NativeFunction&& other) noexcept {
            if (this != &other) {
                Free();
                Take(other);
            }
            return *this;
        }
        NativeFunction(const NativeFunction&) = delete;
        NativeFunction& operator=(const NativeFunction&) = delete;
        ~NativeFunction() { Free(); }

        // Every member is read before the call, so the function may move this holder while
        // it runs (the entry table grows when a game function registers more).
        int operator()(lua_State* L) const { return mRaw ? mRaw(L) : mCall(mContext, L); }
        explicit operator bool() const { return mRaw || mCall; }
        lua_CFunction raw() const { return mRaw; }
        // A callable's call that raises the entry point's script error for an exception.
        int CallGuarded(lua_State* L) const { return mGuarded(mContext, L); }

    private:
        template <class D, bool kInBytes>
        static int CallIn(void* context, lua_State* L) {
            if constexpr (kInBytes) {
                alignas(D) unsigned char bytes[sizeof(D)];
                std::memcpy(bytes, &context, sizeof(D));
                return (*std::launder(reinterpret_cast<const D*>(bytes)))(L);
            } else {
                return (*static_cast<D*>(context))(L);
            }
        }
        template <class D, bool kInBytes>
        static int CallGuarded(void* context, lua_State* L) {
            try {
                return CallIn<D, kInBytes>(context, L);
            } catch (...) {
                RaiseCaught(L);
            }
        }
        void Take(NativeFunction& other) {
            mRaw = std::exchange(other.mRaw, nullptr);
            mCall = std::exchange(other.mCall, nullptr);
            mGuarded = std::exchange(other.mGuarded, nullptr);
            mContext = std::exchange(other.mContext, nullptr);
            mDelete = std::exchange(other.mDelete, nullptr);
        }
        void Free() {
            if (mDelete) mDelete(mContext);
            mContext = nullptr;
            mDelete = nullptr;
        }

        lua_CFunction mRaw = nullptr;
        Invoke mCall = nullptr;
        Invoke mGuarded = nullptr;
        void* mContext = nullptr;  // the callable's bytes, or the callable (owned when mDelete is set)
        void (*mDelete)(void* context) = nullptr;
    };

    // ---- The native entry point -------------------------------------------------------

    class SafeCall {
    public:
        struct Info {
            std::string name;  // under which the function was registered
            NativeFunction function;
        };

        // Restores the host's current state when it goes, however the call ends.
        class GuardL {
        public:
            explicit GuardL(lua_State* previous) : L(previous) {}
            ~GuardL();
            GuardL(const GuardL&) = delete;
            GuardL& operator=(const GuardL&) = delete;
            lua_State* L;
        };

        static constexpr int kInitialSlots = 200;

        // A new entry; its 1-based index. Entries are only appended, never reused.
        static int Make(std::string_view name, NativeFunction fn);
        // Registers `fn` and pushes its closure on the current state.
        static void Push(std::string_view name, NativeFunction fn);
        // The same, binding the `upCount` values on top of the stack as upvalues 2 and up
        // (removed from the stack).
        static void Push(std::string_view name, NativeFunction fn, int upCount);
        // A closure of an existing entry; index 0 pushes nil (and drops the bound values).
        static void PushClosure(int fnIdx);
        static void PushClosure(int fnIdx, int upCount);

        // The entry point; called only by the script runtime.
        static int Call(lua_State* L);
        static inline const lua_CFunction mCallPtr = &Call;

        static int Count() { return mCount; }
        // Slots of the entry table: 200, doubled whenever it fills.
        static int Capacity() { return static_cast<int>(mCacheInfos.size()); }

        // The beginning of every error the entry point raises for an exception.
        static constexpr std::string_view kExceptionPrefix = "[SafeCall] : exception \n";

    private:
        static inline std::vector<Info> mCacheInfos;
        static inline int mCount = 0;
    };

    // ---- Registration -----------------------------------------------------------------

    // Scope of an open library: disposing it sets the stack top back.
    class RgsModule {
    public:
        explicit RgsModule(int top) : origTop(top) {}
        ~RgsModule() { Dispose(); }
        RgsModule(const RgsModule&) = delete;
        RgsModule& operator=(const RgsModule&) = delete;
        void Dispose();
        int origTop;

    private:
        bool mDisposed = false;
    };

    // Scope of an open class: disposing it sets the stack top back.
    class RgsObject {
    public:
        explicit RgsObject(int top) : origTop(top) {}
        ~RgsObject() { Dispose(); }
        RgsObject(const RgsObject&) = delete;
        RgsObject& operator=(const RgsObject&) = delete;
        void Dispose();
        int origTop;

    private:
        bool mDisposed = false;
    };

    // The object behind one `GetClassType` function.
    class ClassTypeF {
    public:
        explicit ClassTypeF(const engine::Type& type) : mType(&type) {}
        int Getter(lua_State* L) const;
        const engine::Type* mType;
    };

    // Pushes the library table of the dotted `name`, creating missing tables. Throws
    // std::runtime_error("Bad module name " + name) when the path meets another value.
    static RgsModule RgsM(std::string_view name);
    // Pushes the class table of `name` and, on top, the metatable of `T`, chained to the
    // metatable of `Base`; entries added next go into the metatable.
    template <class T, class Base>
    static RgsObject RgsClass(std::string_view name) {
        return RgsClass(name, TypeOf<T*>(), &TypeOf<Base*>());
    }
    template <class T>
    static RgsObject RgsClass(std::string_view name) {
        return RgsClass(name, TypeOf<T*>(), nullptr);
    }
    static RgsObject RgsClass(std::string_view name, const engine::Type& type, const engine::Type* baseType);

    // Sets table[name] (raw) to an entry-point closure of `func`; the table is on top.
    static void FunctionX(std::string_view name, NativeFunction func);
    // Sets table[name] (raw) to {getter closure, setter closure}; a missing half is absent.
    static void PropertyX(std::string_view name, NativeFunction getter, NativeFunction setter);
    template <class T>
    static void ClassType() {
        ClassType(TypeOf<T*>());
    }
    // Adds "GetClassType" to the open table and makes `type` findable by name.
    static void ClassType(const engine::Type& type);
    // `safe`: logs `msg` as an error line; otherwise raises it as a script error (does not return).
    static void RgsError(bool safe, std::string_view msg);

    // Registry reference of the shared `__tostring` closure; -1 until the first class opens.
    static inline int RgsRef_tostring = -1;
    // Told the dotted name of every library and class that registration opens, in order
    // (diagnostics and tests); none by default.
    static inline void (*OpenObserver)(std::string_view name) = nullptr;

    static void PushModule(std::string_view name);
    static void PushObjectMetatable(std::string_view name, const engine::Type& type, const engine::Type* baseType);
    // Gives the class table on top of the stack its type's metatable; the stack is unchanged.
    static void CreateMetatable(const engine::Type& type, const engine::Type* baseType);
    // Registry name of a type's metatable, shared with the object handles.
    static const std::string& MetatableName(const engine::Type& type) { return type.FullName(); }
    // Text form of argument 1: the object's text, ": " and its hash code in 8 hex digits.
    static int __tostring(lua_State* L);

    // ---- Value conversion -------------------------------------------------------------

    class IVarObjectConverter {
    public:
        virtual ~IVarObjectConverter() = default;
        virtual bool Check(int i) = 0;
        virtual void PutVarObject(const VarObject& v) = 0;
        virtual VarObject GetVarObject(int i) = 0;
    };

    template <class T>
    class IConverter : public IVarObjectConverter {
    public:
        virtual void Put(const T& v) = 0;
        // Strict read (a game function's arguments): a failure is a script error.
        virtual T Get(int i) = 0;
        // Tolerant read (results of script calls): a failure is logged, the default given.
        virtual T SafeGet(int i) = 0;
    };

    // The converter of `T`, fetched once.
    template <class T>
    struct ConvertionX {
        static IConverter<T>* c() {
            static IConverter<T>* const conv = GetConverter<T>();
            return conv;
        }
    };

    template <class T>
    class Converter0;
    template <class T>
    class Converter_Component;
    template <class T>
    class ConverterE;
    class VarObjectConverter_class;
    class VarObjectConverter_enum;

    // Enters `obj` for `type` in both maps, replacing an existing entry; the registry keeps
    // it. Null records that the type has no converter.
    static void RgsConverter(const engine::Type& type, IVarObjectConverter* obj);
    // Enters a new `C` for `T`. It serves `Get<T>` and `Put<T>` when it comes before their
    // first use, which fixes the converter of `T`.
    template <class T, class C>
    static void RgsConverter() {
        C* c = new C();
        Adopt(c);
        RgsConverter(TypeOf<T>(), c);
    }
    // The two maps as they stand: typed converters, and boxed-value converters with the
    // fallbacks made on demand; an entry may hold none.
    using ConverterMap = std::unordered_map<const engine::Type*, IVarObjectConverter*>;
    static const ConverterMap& Converters();
    static const ConverterMap& VarConverters();
    template <class T>
    static IConverter<T>* GetConverter();
    // The boxed-value converter of `type`; a fallback is made when there is none.
    static IVarObjectConverter* GetVarConverter(const engine::Type& type);

    template <class T>
    static T Get(int stackPos) {
        static_assert(kConvertible<T>, "this type has no converter");
        return ConvertionX<T>::c()->Get(stackPos);
    }
    template <class T>
    static T SafeGet(int stackPos) {
        static_assert(kConvertible<T>, "this type has no converter");
        return ConvertionX<T>::c()->SafeGet(stackPos);
    }
    template <class T>
    static int Put(const T& v) {
        static_assert(kConvertible<T>, "this type has no converter");
        ConvertionX<T>::c()->Put(v);
        return 1;
    }
    // Text without a std::string on the way.
    static int Put(std::string_view v);
    static int Put(const char* v);

    static void PutVarObject(const VarObject& v);
    // The general read by script type: booleans, numbers (as double), text, functions
    // (a new handle each time) and object handles give a value; everything else none.
    static VarObject GetVarObject(int idx);
    static VarObject GetVarObject(int idx, const engine::Type& t);
    // 64-bit values travel as decimal text.
    static void PutULong(uint64_t v);
    static uint64_t GetULong(int idx);
    // A new table handle over a new registry reference to the value at `idx` of `L`.
    static LuaRgsTableXPtr GetTable(lua_State* L, int idx);

    // ---- Stack access -----------------------------------------------------------------

    static bool IsArg(int idx);
    static bool IsNil(int idx);
    static bool IsTable(int idx);
    static bool IsType(int idx, const engine::Type& t);
    template <class T>
    static bool IsType(int idx) {
        IConverter<T>* c = ConvertionX<T>::c();
        return c && c->Check(idx);
    }
    static bool CheckTypes(int begin, const engine::Type& t0);
    static bool CheckTypes(int begin, const engine::Type& t0, const engine::Type& t1);
    static bool CheckTypes(int begin, const engine::Type& t0, const engine::Type& t1, const engine::Type& t2);
    static int PutNil();
    // The scene object or transform behind the object argument at `i`, or null.
    static engine::GameObject* GetGameObject(int i);
    static engine::Transform* GetTransform(int i);
    // The component of `T` behind the object argument at `i`: the component itself, or the
    // first `T` on its scene object; null when there is none.
    template <class T>
    static T* GetComponent(int i);
    // Raises `usage` unchanged as the script error unless `L` holds exactly `count`
    // arguments; the number of arguments.
    static int luaL_argcheck(lua_State* L, int count, std::string_view usage);
    static bool IsEnum(int idx, const engine::Type& t);
    // The enum value at `idx` (a number, a member name, names joined by commas or a
    // numeral); none for other values. A name that is no member throws.
    static VarObject GetEnum(int idx, const engine::Type& t);

    // The object behind the value at slot `i` of the current state; null for none.
    static LuaObjectKey* ObjectAt(int i);
    static lua_State* L() { return LuaToAddonMgr::m_L; }

    // Enters the twenty-three fixed converters; done once, before any other use of the registry.
    static void InitConverters();

    // ---- Script vector and colour values ---------------------------------------------
    // A vector crosses as one script value, a table {x, y} or {x, y, z}, and a colour as a
    // table {r, g, b, a}; each carries the shared metatable of its type (registry names
    // "Engine.Vector2", "Engine.Vector3", "Engine.Color"), by which the type tests know
    // them. Reads are lenient: any table gives its fields (a missing or non-number
    // component 0, a colour's missing alpha 1); any other value reads as a table with no
    // fields would: (0, 0, 0), a colour (0, 0, 0, 1). Every push makes a new table.

    // Makes the three metatables of `L` and opens the global constructors `Vector3(x, y, z)`
    // and `Color(r, g, b[, a])` (missing components 0, a missing alpha 1).
    static void OpenValueTypes(lua_State* L);
    // Pushes the shared metatable of a vector or colour type, made when missing.
    static void PushValueMetatable(lua_State* L, const engine::Type& type);

    // ---- Protected calls and script delegates ---------------------------------------------
    // A script error never unwinds through game code: these log it as "[PCall error]{0}"
    // and hand back nils, except the no-argument VCall, which throws it to its invoker.

    // Pushes the error handler (the scripts' `traceback`) and `fn` (nil when null); the
    // stack top before both. The caller pushes the arguments next.
    static int PCallCreate(lua_State* L, const ScriptFunctionPtr& fn);
    // Runs the frame with `args` arguments and exactly `ret` results, left on the stack
    // above the handler (`ret` nils after an error).
    static void PCall(lua_State* L, int top, int args, int ret);
    // No results; the stack top back to `top`.
    static void PCall(lua_State* L, int top, int args);
    // One result read with R's tolerant read; the stack top back to `top`.
    template <class R>
    static R PCall(lua_State* L, int top, int args);
    template <class R>
    static R RCall(const ScriptFunctionPtr& fn);
    // Two arguments pushed as objects (engine objects as weak handles, none as nil).
    template <class R>
    static R RCall(const ScriptFunctionPtr& fn, const VarObject& obj1, const VarObject& obj2);
    // No arguments, all results dropped; a script error is thrown as bridge::LuaException.
    static void VCall(const ScriptFunctionPtr& fn);
    // The arguments pushed by their converters; a script error is logged.
    template <class P0, class... P>
    static void VCall(const ScriptFunctionPtr& fn, const P0& p0, const P&... p);

    template <class... P>
    class ConvertionDelegateV;
    class LuaEventDelegate;
    template <class C>
    class ConvertionEventDelegate;

    // A wrapper over `fn`; null when `fn` is null.
    template <class... P>
    static std::shared_ptr<ConvertionDelegateV<P...>> MakeDelegateV(ScriptFunctionPtr fn) {
        return fn ? std::make_shared<ConvertionDelegateV<P...>>(std::move(fn)) : nullptr;
    }

    // The script entry of `list`: the first LuaEventDelegate, else a new one without a
    // function, appended.
    static std::shared_ptr<LuaEventDelegate> EventDelegate_Get(toolkit::EventList& list);
    // Pushes EventDelegate_Get(list) as an object.
    static void EventDelegate_Put(toolkit::EventList& list);
    // Slot 3 (a property write's value): a function becomes the entry's function; nil
    // removes the entry.
    static void EventDelegate_Set(toolkit::EventList& list);

private:
    static IVarObjectConverter* FindConverter(const engine::Type& type);
    // Keeps a converter made on demand for the rest of the process.
    static void Adopt(IVarObjectConverter* c);
    static std::string ObjectTypeName(const LuaObjectKey* key);
    // Raises the script argument error `msg` for the argument at stack slot `slot`.
    [[noreturn]] static void ArgError(int slot, std::string_view msg);
};

// ---- Converters made on demand ----------------------------------------------------------

template <class T>
inline constexpr bool kIsComponentPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<engine::Component, std::remove_cv_t<std::remove_pointer_t<T>>>;

// A class type that is not registered and is no component: an object handle either way.
// Engine objects match by class or derived class; other objects by their exact type.
template <class T>
class LuaRgsHelper::Converter0 final : public LuaRgsHelper::IConverter<T> {
public:
    void Put(const T& v) override { LuaToAddonMgr::Weak::Push(VarObject::Box(v)); }
    T Get(int i) override {
        const LuaObjectKey* key = ObjectAt(i);
        if (!key) return T{};
        if (IsT(key)) return Cast(key);
        ArgError(i, "Converter0: " + TypeOf<T>().FullName() + " expected, got " + ObjectTypeName(key));
    }
    T SafeGet(int i) override {
        const LuaObjectKey* key = ObjectAt(i);
        if (!key) return T{};
        if (IsT(key)) return Cast(key);
        throw std::runtime_error("Converter0: " + TypeOf<T>().FullName() + " expected, got " + ObjectTypeName(key));
    }
    bool Check(int i) override {
        const LuaObjectKey* key = ObjectAt(i);
        return key && IsT(key);
    }
    void PutVarObject(const VarObject& v) override { LuaToAddonMgr::Weak::Push(v); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }

private:
    static bool IsT(const LuaObjectKey* key) {
        const engine::Type* t = key->ObjectType();
        if constexpr (std::is_pointer_v<T>) {
            return t && t->IsAssignableTo(TypeOf<T>());
        } else {
            return t == &TypeOf<T>();
        }
    }
    static T Cast(const LuaObjectKey* key) {
        if constexpr (std::is_pointer_v<T>) {
            return dynamic_cast<T>(key->EngineObject());
        } else {
            return key->Value().template Unbox<T>();
        }
    }
};

// A component type: reads find the component on the scene object behind the slot.
template <class T>
class LuaRgsHelper::Converter_Component final : public LuaRgsHelper::IConverter<T> {
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;

public:
    void Put(const T& v) override { LuaToAddonMgr::Weak::Push(static_cast<engine::Object*>(v)); }
    T Get(int i) override { return GetComponent<C>(i); }
    T SafeGet(int i) override { return GetComponent<C>(i); }
    // Stricter than Get: only the component itself passes.
    bool Check(int i) override {
        const LuaObjectKey* key = ObjectAt(i);
        return key && dynamic_cast<C*>(key->EngineObject()) != nullptr;
    }
    void PutVarObject(const VarObject& v) override { LuaToAddonMgr::Weak::Push(v); }
    VarObject GetVarObject(int i) override { return VarObject::Box(Get(i)); }
};

// An enumeration: values go out as their member names.
template <class T>
class LuaRgsHelper::ConverterE final : public LuaRgsHelper::IConverter<T> {
public:
    static inline bool putString = true;

    void Put(const T& v) override { PutVarObject(VarObject::Box(v)); }
    T Get(int i) override {
        const VarObject v = GetEnum(i, TypeOf<T>());
        if (v.IsNone()) throw std::runtime_error("bad " + TypeOf<T>().FullName() + " value");
        return v.template Unbox<T>();
    }
    T SafeGet(int i) override {
        try {
            return Get(i);
        } catch (const std::exception& e) {
            FWDebugUtil::LogError("ConverterE : {0}", FWDebugUtil::ExceptionText(e));
            return T{};
        }
    }
    bool Check(int i) override { return IsEnum(i, TypeOf<T>()); }
    void PutVarObject(const VarObject& v) override {
        const std::string text = v.ToString();
        lua_pushlstring(L(), text.data(), text.size());
    }
    VarObject GetVarObject(int i) override { return GetEnum(i, TypeOf<T>()); }
};

template <class T>
LuaRgsHelper::IConverter<T>* LuaRgsHelper::GetConverter() {
    InitConverters();
    if constexpr (!kConvertible<T>) {
        // A value type that is neither registered nor an enum has no converter, and its
        // entry says so.
        const engine::Type& t = ValueTypeOf<T>();
        if (IVarObjectConverter* c = FindConverter(t)) return dynamic_cast<IConverter<T>*>(c);
        RgsConverter(t, nullptr);
        return nullptr;
    } else {
        const engine::Type& t = TypeOf<T>();
        if (IVarObjectConverter* c = FindConverter(t)) return dynamic_cast<IConverter<T>*>(c);
        IConverter<T>* made = nullptr;
        if constexpr (kIsScriptValue<T>) {
            return nullptr;  // a fixed converter that someone replaced with none
        } else if constexpr (std::is_enum_v<T>) {
            made = new ConverterE<T>();
        } else if constexpr (kIsComponentPointer<T>) {
            made = new Converter_Component<T>();
        } else {
            made = new Converter0<T>();
        }
        Adopt(made);
        RgsConverter(t, made);
        return made;
    }
}

template <class T>
T* LuaRgsHelper::GetComponent(int i) {
    const LuaObjectKey* key = ObjectAt(i);
    engine::Object* obj = key ? key->EngineObject() : nullptr;
    if (!obj) return nullptr;
    if (auto* c = dynamic_cast<engine::Component*>(obj)) {
        if (auto* t = dynamic_cast<T*>(c)) return t;
        engine::GameObject* go = c->gameObject();
        return go ? go->GetComponent<T>() : nullptr;
    }
    if (auto* go = dynamic_cast<engine::GameObject*>(obj)) return go->GetComponent<T>();
    return nullptr;
}

// ---- Protected calls and script delegates ----------------------------------------------

template <class R>
R LuaRgsHelper::PCall(lua_State* L, int top, int args) {
    PCall(L, top, args, 1);
    // The converters read the host's current state.
    SafeCall::GuardL guard(LuaToAddonMgr::m_L);
    LuaToAddonMgr::m_L = L;
    R result = ConvertionX<R>::c()->SafeGet(lua_gettop(L));
    lua_settop(L, top);
    return result;
}

template <class R>
R LuaRgsHelper::RCall(const ScriptFunctionPtr& fn) {
    lua_State* L = LuaToAddonMgr::m_L;
    const int top = PCallCreate(L, fn);
    return PCall<R>(L, top, 0);
}

template <class R>
R LuaRgsHelper::RCall(const ScriptFunctionPtr& fn, const VarObject& obj1, const VarObject& obj2) {
    lua_State* L = LuaToAddonMgr::m_L;
    const int top = PCallCreate(L, fn);
    LuaToAddonMgr::PushObject(obj1);
    LuaToAddonMgr::PushObject(obj2);
    return PCall<R>(L, top, 2);
}

template <class P0, class... P>
void LuaRgsHelper::VCall(const ScriptFunctionPtr& fn, const P0& p0, const P&... p) {
    lua_State* L = LuaToAddonMgr::m_L;
    const int top = PCallCreate(L, fn);
    Put<P0>(p0);
    (Put<P>(p), ...);
    PCall(L, top, static_cast<int>(1 + sizeof...(P)));
}

// A script function as a callable for the engine, the toolkit or a game component. The
// wrapper owns the function handle; without a function an invoke does nothing.
template <class... P>
class LuaRgsHelper::ConvertionDelegateV {
public:
    explicit ConvertionDelegateV(ScriptFunctionPtr fn = nullptr) : m_function(std::move(fn)) {}

    // On the host's current state. Without arguments a script error is thrown to the
    // invoker; with arguments it is logged.
    void Invoke(const P&... p) {
        if (!m_function) return;
        if constexpr (sizeof...(P) == 0) {
            VCall(m_function);
        } else {
            VCall<P...>(m_function, p...);
        }
    }
    // On the given state.
    void InvokeL(lua_State* L, const P&... p) {
        if (!m_function) return;
        SafeCall::GuardL guard(LuaToAddonMgr::m_L);
        LuaToAddonMgr::m_L = L;
        Invoke(p...);
    }
    // A 2D vector has no converter: it goes as its x and y, after `p1`.
    template <class P1>
    void InvokeVector2(const P1& p1, const engine::Vector2& v) {
        if (!m_function) return;
        lua_State* L = LuaToAddonMgr::m_L;
        const int top = PCallCreate(L, m_function);
        Put<P1>(p1);
        lua_pushnumber(L, v.x);
        lua_pushnumber(L, v.y);
        PCall(L, top, 3);
    }

    ScriptFunctionPtr m_function;
};

// The script entry of a widget's event list: its callback invokes `luaDelegate`.
class LuaRgsHelper::LuaEventDelegate final : public toolkit::EventEntry {
public:
    static const engine::Type& StaticType();

    explicit LuaEventDelegate(std::shared_ptr<ConvertionDelegateV<>> d);

    std::shared_ptr<ConvertionDelegateV<>> luaDelegate;  // never null
};

// A property over a component's event list: `Get` pushes the list's script entry, `Set`
// replaces or removes its function. The component is the one of type C on the scene
// object behind slot 1; without one the getter pushes nil and the setter does nothing.
template <class C>
class LuaRgsHelper::ConvertionEventDelegate {
public:
    using Getter = std::function<toolkit::EventList&(C&)>;

    explicit ConvertionEventDelegate(Getter g) : getter(std::move(g)) {}

    int Get(lua_State*) {
        C* c = Component();
        if (!c) return PutNil();
        EventDelegate_Put(getter(*c));
        return 1;
    }
    int Set(lua_State*) {
        if (C* c = Component()) EventDelegate_Set(getter(*c));
        return 0;
    }

    Getter getter;

private:
    static C* Component() {
        engine::GameObject* go = GetGameObject(1);
        return go ? go->GetComponent<C>() : nullptr;
    }
};

}  // namespace quillon
