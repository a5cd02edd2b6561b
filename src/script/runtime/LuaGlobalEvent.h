// Script handlers keyed by integer event id, beside the name-keyed event bus of the UI
// root. Scripts bind one handler per id ("_Internal_InsertEvent" of the game library);
// game code raises an id with up to six typed arguments and the handler runs protected.
// The table owns the registry references it holds: a replaced handler's reference and
// every reference dropped by `Unload` are released. Main thread only.
#pragma once

#include <lua.hpp>
#include <memory>
#include <unordered_map>

#include "bridge/ScriptState.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

class LuaGlobalEvent {
public:
    static constexpr int kCapacity = 100;
    static constexpr int kMaxArgs = 6;

    // Event id -> registry reference of the handler, on the state in `mOwner`.
    static inline std::unique_ptr<std::unordered_map<int, int>> m_luaHandlers;

    // Binds the registry reference `reference` (of the main state) to `id`, releasing the
    // reference of a handler it replaces.
    static void Insert(int id, int reference);
    // With a handler for `id`: pushes the traceback function and the handler on the
    // current state and returns true; else false and nothing pushed.
    static bool CheckFn(int id);
    // Raises `id` with 0 to 6 arguments, each pushed through its type's converter. An id
    // without a handler does nothing; a failing handler is logged; the stack is restored.
    template <class... A>
    static void CallEvent(int id, const A&... args);
    // Drops every handler and releases its reference.
    static void Unload();

private:
    // The handlers' references belong to one main state; a table left from a closed state
    // is dropped without touching its registry.
    static std::unordered_map<int, int>& Handlers();
    static inline std::weak_ptr<bridge::ScriptState> mOwner;
};

template <class... A>
void LuaGlobalEvent::CallEvent(int id, const A&... args) {
    static_assert(sizeof...(A) <= kMaxArgs, "at most six event arguments");
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L) return;
    struct TopGuard {
        lua_State* L;
        int top;
        ~TopGuard() { lua_settop(L, top); }
    } guard{L, lua_gettop(L)};
    if (!CheckFn(id)) return;
    (LuaRgsHelper::Put(args), ...);
    LuaToAddonMgr::CallFunction(static_cast<int>(sizeof...(A)), 0);
}

}  // namespace quillon
