/*
 * Gathers page changes as flags during a frame and reports them to the page's script in
 * LateUpdate.
 */
#include "ui/ScrollSurface.h"

#include <lua.hpp>

#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

void ScrollSurface::set_gid(int32_t value) {
    // Compares with the last index given, not the last one drawn: going 3, 4, 4 in one frame ends
    // with no change pending.
    mChanged = value != index;
    index = value;
}

void ScrollSurface::set_GetIsNearest(bool value) {
    if (value == mIsNearest) return;
    mNearestChanged = true;
    mIsNearest = value;
}

void ScrollSurface::Awake() {
    Init();
    CallOnLoadFunction();
}

void ScrollSurface::LateUpdate() {
    if (mChanged) {
        // Cleared before the call, so a ResetItem made by the script inside it asks for another
        // redraw next frame.
        mChanged = false;
        // A page without "OnScrollChanged" waits with its nearest mark for a calmer frame.
        if (!LuaToAddonMgr::CallCheck(mLuaModule.get(), LuaToAddonMgr::m_ref_OnScrollChanged)) return;
        lua_rawgeti(LuaToAddonMgr::m_L, LUA_REGISTRYINDEX, m_ref_self);
        LuaToAddonMgr::CallFunction(1, 0);
    }
    if (!mNearestChanged) return;
    mNearestChanged = false;
    // Losing the nearest mark uses up the change without a call; scripts hear only of gaining it.
    if (!mIsNearest || !LuaToAddonMgr::CallCheck(mLuaModule.get(), LuaToAddonMgr::m_ref_OnScrollNearest)) return;
    lua_rawgeti(LuaToAddonMgr::m_L, LUA_REGISTRYINDEX, m_ref_self);
    LuaToAddonMgr::CallFunction(1, 0);
}

}  // namespace quillon
