/*
 * Joins a scene frame to its script module: creation ends in the module's OnLoad, and later events
 * reach the same self table as Lua calls. Going to the front or back changes the local z, the
 * background flag and the fade time together, because the registry's sweep reads the last two to
 * choose what to destroy.
 */
#include "ui/LuaCSFrame.h"

#include <lua.hpp>

#include "app/FWDebugUtil.h"
#include "engine/Camera.h"
#include "engine/Transform.h"
#include "platform/qv_gameware.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "toolkit/Camera.h"
#include "toolkit/Root.h"
#include "ui/OrlUI2DParent.h"
#include "ui/UIFrameStrata.h"

namespace quillon {
namespace {

// Where the background lies when there is no UI camera: beyond a default camera's reach.
constexpr float kDefaultFarClipPlane = 1000;

// Each kind pushes exactly one value, nil for `Null` included: CallOnEvent takes the argument
// count from the span's size. Text goes with its length, so zero bytes inside it survive.
void PushArg(lua_State* L, const FWArg& a) {
    switch (a.kind()) {
        case FWArg::Kind::Bool: lua_pushboolean(L, a.asInt() != 0); break;
        case FWArg::Kind::Text: lua_pushlstring(L, a.asText().data(), a.asText().size()); break;
        case FWArg::Kind::Int:
        case FWArg::Kind::UInt:
        case FWArg::Kind::Float:
        case FWArg::Kind::Double: lua_pushnumber(L, a.asDouble()); break;
        case FWArg::Kind::Null: lua_pushnil(L); break;
    }
}

}  // namespace

void LuaCSFrame::Awake() {
    Init();
    mStrata = FrameStrataInt::GetStrata();
    mStrata->Init(gameObject());
    // OnLoad comes last so that the script can already set strata and level; before `mStrata`
    // exists those setters do nothing.
    CallOnLoadFunction();
}

void LuaCSFrame::OnDestroy() {
    LuaToVariables::OnDestroy();
    // A frame destroyed other than through the registry still gives its record back.
    DOFadeInDestroy();
}

void LuaCSFrame::SetFrameStrata(int32_t frameStrata) {
    if (mStrata) mStrata->set_frameStrata(frameStrata);
}

int32_t LuaCSFrame::GetFrameStrata() const {
    return mStrata ? mStrata->frameStrata() : static_cast<int32_t>(UIFrameStrata::BACKGROUND);
}

void LuaCSFrame::SetFrameLevel(int32_t depth) {
    if (mStrata) mStrata->set_frameLevel(depth);
}

int32_t LuaCSFrame::GetFrameLevel() const { return mStrata ? mStrata->frameLevel() : 0; }

void LuaCSFrame::MoveToDepth(float val) {
    const toolkit::Root* root = OrlUI2DParent::GetUIRoot();
    const float h = root ? static_cast<float>(root->activeHeight()) : kDefaultActiveHeight;
    // One unit of `val` is half the active height in local units: at height 640, `val` 3 gives z
    // 960.
    transform()->set_localPosition({0, 0, h * val * 0.5f});
}

void LuaCSFrame::BringToFront(float val) {
    MoveToDepth(val);
    mDepthInBackground = 0;
    // The largest int32_t sorts a frame in front behind every hidden one in the sweep.
    FadeOutTime = kInFront;
}

void LuaCSFrame::BringToBack() {
    const toolkit::Camera* ui = OrlUI2DParent::UICamera.get();
    const engine::Camera* camera = ui ? ui->cachedCamera() : nullptr;
    MoveToDepth((camera ? camera->farClipPlane() : kDefaultFarClipPlane) + 1);
    // Calling this again for a hidden frame restarts its wait for the sweep.
    FadeOutTime = qv_gameware::GetCurTime();
    mDepthInBackground = 1;
}

// Runs twice for a frame the registry destroys, first from DestroyFrame and then from OnDestroy;
// the second call hands over an empty pointer.
void LuaCSFrame::DOFadeInDestroy() { FrameStrataInt::PutStrata(std::move(mStrata)); }

void LuaCSFrame::CallOnEvent(std::string_view EventName, std::span<const FWArg> args) {
    // A frame whose destruction released its self table hears nothing more.
    if (m_ref_self < 0 || !LuaToAddonMgr::CallCheck(mLuaModule.get(), LuaToAddonMgr::m_ref_OnEvent)) return;
    lua_State* L = LuaToAddonMgr::m_L;
    // The check left the traceback and the function; self and the name come on top.
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 2)) {
        // Without this pop, each refused event would leave the Lua stack two slots higher.
        lua_pop(L, 2);
        FWDebugUtil::LogError("failed call lua function : {0}", "too many event arguments");
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref_self);
    lua_pushlstring(L, EventName.data(), EventName.size());
    for (const FWArg& a : args) PushArg(L, a);
    // Self and the name count as arguments too: three event values make 5.
    LuaToAddonMgr::CallFunction(2 + static_cast<int>(args.size()), 0);
}

}  // namespace quillon
