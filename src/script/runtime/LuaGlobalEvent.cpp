/*
 * Keeps a table from event id to registry reference and ties it to the main state it was filled
 * on. Before a stored reference is used or freed, OwnerState checks that this state is still open
 * and current, because a reference number means nothing in another state's registry.
 */
#include "script/runtime/LuaGlobalEvent.h"

namespace quillon {
namespace {

lua_State* OwnerState(const std::weak_ptr<bridge::ScriptState>& owner) {
    const std::shared_ptr<bridge::ScriptState> state = owner.lock();
    return state && state == LuaToAddonMgr::mBaseState ? state->L() : nullptr;
}

}  // namespace

std::unordered_map<int, int>& LuaGlobalEvent::Handlers() {
    if (m_luaHandlers && !OwnerState(mOwner)) m_luaHandlers.reset();
    if (!m_luaHandlers) {
        m_luaHandlers = std::make_unique<std::unordered_map<int, int>>();
        m_luaHandlers->reserve(kCapacity);
        mOwner = LuaToAddonMgr::mBaseState;
    }
    return *m_luaHandlers;
}

void LuaGlobalEvent::Insert(int id, int reference) {
    std::unordered_map<int, int>& handlers = Handlers();
    const auto [it, added] = handlers.try_emplace(id, reference);
    if (added) return;
    // The replaced handler's reference is freed here; without this the registry would keep that
    // function alive.
    if (lua_State* L = OwnerState(mOwner)) luaL_unref(L, LUA_REGISTRYINDEX, it->second);
    it->second = reference;
}

bool LuaGlobalEvent::CheckFn(int id) {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L || !m_luaHandlers || !OwnerState(mOwner)) return false;
    const auto it = m_luaHandlers->find(id);
    if (it == m_luaHandlers->end()) return false;
    // The traceback function goes in below the handler, so that CallEvent's arguments land
    // directly above the handler.
    LuaToAddonMgr::mBaseState->PushTraceback(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
    return true;
}

void LuaGlobalEvent::Unload() {
    if (m_luaHandlers) {
        if (lua_State* L = OwnerState(mOwner)) {
            for (const auto& [id, reference] : *m_luaHandlers) luaL_unref(L, LUA_REGISTRYINDEX, reference);
        }
    }
    m_luaHandlers = std::make_unique<std::unordered_map<int, int>>();
    m_luaHandlers->reserve(kCapacity);
    mOwner = LuaToAddonMgr::mBaseState;
}

}  // namespace quillon
