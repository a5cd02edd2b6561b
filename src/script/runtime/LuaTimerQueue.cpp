/*
 * Hands an object's script table to that table's own handler at destruction, clearing the owner's
 * field before any script code runs.
 */
#include "script/runtime/LuaTimerQueue.h"

#include <memory>
#include <utility>

#include "app/GameGlobal.h"
#include "script/runtime/LuaRgsTableX.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

LuaTimerQueue::LuaTimerQueue() : table(std::make_shared<LuaRgsTableX>()) {}

void LuaTimerQueue::OnDestroy() { DestroyData(table); }

void LuaTimerQueue::DestroyData(LuaRgsTableXPtr& table) {
    if (!table) return;
    // Taken out of the field first, so a handler that leads back here finds null and returns.
    const LuaRgsTableXPtr held = std::move(table);
    table = nullptr;
    lua_State* L = LuaToAddonMgr::m_L;
    if (GameGlobal::IsAppExit || LuaToAddonMgr::IsUnload() || !L) return;
    LuaToAddonMgr::GuardStack guard = LuaToAddonMgr::MakeGuard();
    LuaToAddonMgr::PushTraceback(L);
    held->Push();
    // The table stays on the stack for the call; its reference goes now.
    held->Dispose();
    if (!lua_istable(L, -1)) return;
    lua_rawgeti(L, -1, 1);
    if (lua_isnil(L, -1)) return;
    // Gives traceback, handler, table: the order CallFunction(1, 0) counts on.
    lua_insert(L, -2);
    LuaToAddonMgr::CallFunction(1, 0);
}

}  // namespace quillon
