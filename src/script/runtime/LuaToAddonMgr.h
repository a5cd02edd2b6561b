// The script host: owns the one main script state of the game. Its start (step 2 of the
// load sequence) creates the state through the bridge, installs the loader for `require`,
// the name keys and the array index handler, runs the 31 library and class registrations
// in their fixed order, reads the module list, attaches the global timer and loads the
// core module. It also holds the object handles through which engine objects reach
// scripts (weakly), the type lookup by name, module lookup and calls by name.
// Main thread only; `m_L` names the state every host operation acts on.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridge/ScriptObjectRegistry.h"
#include "bridge/ScriptState.h"
#include "bridge/ScriptStateManager.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "script/runtime/LuaObjectKey.h"
#include "script/runtime/VarObject.h"

namespace quillon {

class LuaToAddonMgr {
public:
    // One script module.
    struct AddonStruct {
        enum class State : int { None = 0, Loaded = 1, Failed = 2 };

        std::string m_Name;
        std::vector<std::string> m_Files;
        int m_Ref_Module = -2;  // registry reference of the module table; -2 until loaded
        int m_Errc = 0;
        int m_Index = 0;  // load order, from 1
        std::chrono::system_clock::time_point m_Time;
        State m_LoadState = State::None;
    };

    using AddonLoaded = std::function<void(lua_State* L, std::string_view name)>;

    // Saves the stack top of the current state; disposing (or leaving scope) sets it back.
    class GuardStack {
    public:
        explicit GuardStack(int index) : m_index(index) {}
        ~GuardStack() { Dispose(); }
        GuardStack(const GuardStack&) = delete;
        GuardStack& operator=(const GuardStack&) = delete;
        void Dispose();
        int m_index;

    private:
        bool mDisposed = false;
    };

    // One row of the library injection: the class whose `Register` runs, and the routine.
    struct Registration {
        const char* className;
        void (*Register)(lua_State* L);
    };

    static inline std::unique_ptr<bridge::ScriptStateManager> mScriptMgr;
    static inline std::shared_ptr<bridge::ScriptState> mBaseState;
    static inline lua_State* m_L = nullptr;
    static inline int m_ref_G_metatable = -2;
    static inline bridge::ScriptObjectRegistry* mTranslator = nullptr;
    static inline int mRefAddonIndex = 0;
    static inline AddonLoaded AddonLoadedCallback;
    static inline int m_ref_gameObject = -2;
    static inline int m_ref_Component = -2;
    static inline int m_ref_OnLoad = -2;
    static inline int m_ref_OnEvent = -2;
    static inline int m_ref_OnDestroy = -2;
    static inline int m_ref___tostring = -2;
    static inline int m_ref_tostring = -2;
    static inline int m_ref_OnScrollChanged = -2;
    static inline int m_ref_OnScrollNearest = -2;
    static inline int m_ref_OnData = -2;
    // Every reference taken by GetRefGlobal and GetRefString; null after DestroyRefIndex.
    static inline std::unique_ptr<std::vector<int>> m_ref_ad;
    // Records are shared: a binding keeps its module's record across an unload.
    static inline std::unique_ptr<std::unordered_map<std::string, std::shared_ptr<AddonStruct>>> mAddons;
    static inline bool _isUnload = false;
    static inline bool _isInit = false;
    static constexpr char mDotSep[] = {'.'};
    // Shared scratch for the loader path (main thread only).
    static inline std::array<std::string, 2> ConcatArray;
    static inline std::unordered_map<std::string, const engine::Type*> mDummyTypes;

    static constexpr int kRefAdCapacity = 100;
    static constexpr int kTypeCacheCapacity = 100;
    static constexpr size_t kTracebackCapacity = 1000;
    static constexpr int kTracebackLines = 9;

    // ---- Start-up -----------------------------------------------------------------------

    // Starts the host: InitStep_basic and, when that made the state, LoadCoreModule. An
    // exception of the bridge's start reaches the caller.
    static void Init();
    static bool InitStep_basic();
    static void LoadCoreModule();
    static void InjectLibToLua();
    // Lets `pairs` and `ipairs` of `L` follow a metatable's `__pairs` and `__ipairs`.
    static void InstallMetaPairs(lua_State* L);
    // The registrations, in the order InjectLibToLua runs them.
    static const std::array<Registration, 31>& Registrations();

    // The loader hook: "a.b" and "a.b.lua" read the content "lua/base/a/b" (".bytes").
    static std::optional<std::vector<uint8_t>> ReadLuaFile(std::string_view name);
    // `__index` of managed arrays: "Length" and 0-based elements.
    static int IndexArray(lua_State* luaState);
    static int GetRefGlobal();
    static int GetRefString(std::string_view v);
    static void DestroyRefIndex();
    static int32_t GetTickCount();
    static bool IsUnload() { return _isUnload; }
    // Pushes the error handler of protected calls: the bridge's, or without its main-state
    // object the global `traceback`.
    static void PushTraceback(lua_State* L);

    // The bytes of the content `name` (a logical name without extension), or nothing.
    static std::optional<std::vector<uint8_t>> ReadContent(std::string_view name);

    // Closes the state and forgets everything the start made (tests, and a full restart).
    static void Reset();

    // ---- Modules --------------------------------------------------------------------

    // The module `name`, loaded on first use; null when unknown or its path is blocked.
    static std::shared_ptr<AddonStruct> GetModule(lua_State* L, std::string_view name);
    static void LoadModuleScript(AddonStruct& m);
    // Compiles the content `file` (extension `e`); on true the chunk is on top of m_L.
    static bool LoadRawFile(std::string_view file, std::string_view e);
    static bool LoadBuffer(const uint8_t* data, size_t len, std::string_view file);
    static void Unload();

    // ---- Calls into scripts -----------------------------------------------------------

    // The protocol: a check leaves [traceback, function] on the current state, the caller
    // pushes the arguments, CallFunction runs the call protected and puts the stack back.
    // Functions are read raw from their table: a value that is no function is missing.

    // Stack [..., table, key]: true leaving [..., traceback, table[key]] for a function,
    // else false with both popped.
    static bool CallCheck();
    // Module `m`'s function named by the registry reference `ref_name`; false, silently,
    // without a state, a record, its table or the function.
    static bool CallCheck(const AddonStruct* m, int ref_name);
    // The same by name; a missing function is logged.
    static bool CallCheck(const AddonStruct* m, std::string_view name);
    // Module `mod` (loaded on first use)'s function `name`; a missing module or function
    // is logged.
    static bool CallCheck(std::string_view mod, std::string_view name);
    // The function under the name of `ref_name` in the module fallback table.
    static bool CallCheckGlobal(int ref_name);
    // Pushes each value through the generic value push; their count.
    static int ReadyCall(std::span<const VarObject> args);
    // Runs a prepared call with `arg` arguments; with `ret` > 0 the results stay on top
    // (the caller pops them). A script error or an exception is logged and gives false,
    // the stack back to its height before the check.
    static bool CallFunction(int arg, int ret);
    static bool CallFunction(std::span<const VarObject> args, int ret);
    // Calls `fn` of module `mod` with `args`; a failure is logged, never thrown.
    static void Call(std::string_view mod, std::string_view fn, std::span<const VarObject> args = {});
    // `m`'s function named by `ref_name`, called with the self table of `ref_self`.
    static void CallModuleFunction(const AddonStruct* m, int ref_self, int ref_name);
    static GuardStack MakeGuard();
    // The current script call stack, at most nine lines "    source(line) : name namewhat what".
    static std::string GetTraceback();
    // Appends those lines to `sb`; the source of the first line, none for an empty stack.
    static std::optional<std::string> MakeTraceback(std::string& sb);

    // ---- Object handles ---------------------------------------------------------------

    static void PushObject(engine::Object* o);
    static void PushObject(engine::GameObject* o);
    static void PushObject(const VarObject& o);
    // The type by name: the cache, then the registered types; a miss is remembered too.
    static const engine::Type* GetType(std::string_view name);
    static void AddType(const engine::Type& type);
    static std::string GetTypeName(const engine::Type& type);

    // How objects are pushed, per type, and how a handle resolves back to its object.
    class Weak {
    public:
        // A push rule.
        class TypeInfo {
        public:
            TypeInfo(const engine::Type& t, int metaRef) : classType(&t), meta(metaRef) {}
            virtual ~TypeInfo() = default;
            virtual void Put(engine::Object* obj) = 0;
            virtual std::unique_ptr<TypeInfo> New(const engine::Type& t) = 0;
            // A value that is no engine object.
            virtual void Put(const VarObject& v);

            const engine::Type* classType;
            int meta = -2;  // registry reference of the type's metatable
        };

        // The bridge's generic push: one handle per live object.
        class TypeInfo_Object : public TypeInfo {
        public:
            using TypeInfo::TypeInfo;
            void Put(engine::Object* obj) override;
            std::unique_ptr<TypeInfo> New(const engine::Type& t) override;
        };

        // Engine objects, held weakly: the handle the script still holds for the object, else
        // a new one; every push counted.
        class TypeInfo_Weak : public TypeInfo {
        public:
            using TypeInfo::TypeInfo;
            void Put(engine::Object* obj) override;
            void Put(const VarObject& v) override;
            std::unique_ptr<TypeInfo> New(const engine::Type& t) override;
            virtual void PutWeak(engine::Object* obj);

            // Weak pushes since the last finished collection cycle.
            static inline int weakPush = 0;
        };

        // One cached handle per object with a fixed metatable.
        class TypeInfo_MetaObject : public TypeInfo {
        public:
            using TypeInfo::TypeInfo;
            void Put(engine::Object* obj) override;
            void Put(const VarObject& v) override;
            std::unique_ptr<TypeInfo> New(const engine::Type& t) override;
        };

        static constexpr int kCapacity = 100;
        // Registry reference of the weak-valued table of handles by instance id; -2 without
        // a state. A slot whose handle no longer reads as its object is never handed out.
        static inline int mRefHandles = -2;
        static inline std::unordered_map<const engine::Type*, int> mDictTypeMeta;
        static inline std::unordered_map<const engine::Type*, std::unique_ptr<TypeInfo>> mDictTypeInfos;
        // The rule found last and its type: pushes come in runs of one type, and a lookup
        // is a division.
        static inline const engine::Type* mLastType = nullptr;
        static inline TypeInfo* mLastRule = nullptr;

        static void Push(engine::Object* o);
        static void Push(const VarObject& o);
        static TypeInfo& GetTypeInfo(const engine::Type& t);
        static TypeInfo& FindTypeInfo(const engine::Type& t);
        template <class T>
        static T& AddTypeInfo(const engine::Type& t) {
            std::unique_ptr<T> rule = CreateTypeInfo<T>(t);
            T& ref = *rule;
            mDictTypeInfos[&t] = std::move(rule);
            mLastType = nullptr;
            return ref;
        }
        template <class T>
        static std::unique_ptr<T> CreateTypeInfo(const engine::Type& t) {
            return std::make_unique<T>(t, GetMetatable(t));
        }
        // A new registry reference to the type's metatable, made generic when missing.
        static int GetMetatable(const engine::Type& t);
        // The object behind the handle at `idx` of m_L (of `L`); null for none, and for an
        // engine object that was destroyed, whose entry is dropped.
        static LuaObjectKey* GetObject(int idx);
        static LuaObjectKey* GetObject(lua_State* L, int idx);
        // Drops the slot of instance `id` when it holds the handle at `idx` of `L`.
        static void ForgetHandle(lua_State* L, int32_t id, int idx);
        static void PushMetaObject(engine::Object* o, int metaRef);
        static void PushMetaObject(const VarObject& o, int metaRef);
        static void RefObject_Push(engine::Object* obj, int& luaRef);
        static void RefObject_Push(engine::Object* obj, int& luaRef, int meta);
        static void RefObject_Unref(int& luaRef);
        static void CopyMetatable(const engine::Type& t, const engine::Type& s);
        template <class T>
        static bool IsCast(const engine::Type& t) {
            return t.IsAssignableTo(T::StaticType());
        }
    };

private:
    static void PushModuleFallback();
    static void InstallStateHooks();
};

}  // namespace quillon
