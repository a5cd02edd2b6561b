/*
 * These functions reach scroll components indirectly: slot 1 gives a screen, its `VexSVSettings`
 * gives the tab object, and the wanted component is looked up there. `Settings` does the first
 * step and `OnTab` the whole path, with null standing for a break at any point. Nothing is cached,
 * so each call follows the current settings.
 */
#include "script/library/LuaToScrollView.h"

#include <stdexcept>

#include "app/GCOptimize.h"
#include "engine/Transform.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "ui/VexSVSettings.h"
#include "ui/VexUIScrollEndless.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace quillon {
namespace {

using V = LuaToScrollView;

const std::array<LuaToGameFunc::Function, LuaToScrollView::kFunctionCount> kFunctions{{
    {"SetCardSpacing", V::GO_SetCardSpacing},
    {"SetScrollWheelFactor", V::GO_SetScrollWheelFactor},
    {"GetScrollEndless", V::GO_GetScrollEndless},
    {"GetScrollObjects", V::GO_GetScrollObjects},
}};

// The screen is tested first because slot 1 may hold no object; callers see the same null as for a
// screen without settings.
const VexSVSettings* Settings() {
    const engine::GameObject* screen = LuaRgsHelper::GetGameObject(1);
    return screen ? GCOptimize::X_GetComponent<VexSVSettings>(screen) : nullptr;
}

// The T on the settings' tab object; null without settings, tab object or T.
template <class T>
T* OnTab() {
    const VexSVSettings* settings = Settings();
    // Each step is guarded by the one before it, so callers need only a single null check.
    const engine::Transform* tab = settings ? settings->tabGo.get() : nullptr;
    return tab ? GCOptimize::X_GetComponent<T>(tab->gameObject()) : nullptr;
}

}  // namespace

void LuaToScrollView::Register(lua_State* state) {
    // `lib` is held while the loop runs, since `AddFunction` receives only the row and not the
    // table.
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(TypeOfScrollView);
    for (const LuaToGameFunc::Function& f : kFunctions) LuaToGameFunc::AddFunction(f);
}

const std::array<LuaToGameFunc::Function, LuaToScrollView::kFunctionCount>& LuaToScrollView::Functions() {
    return kFunctions;
}

int LuaToScrollView::GO_SetCardSpacing(lua_State* L) {
    // The spacing is read from slot 2 only once a pager has been found.
    if (VexUIScrollEndless* pager = OnTab<VexUIScrollEndless>()) pager->spacing = LuaRgsHelper::Get<int32_t>(2);
    return 0;
}

int LuaToScrollView::GO_SetScrollWheelFactor(lua_State* L) {
    // `OnTab` is not used here because it would hide which step failed: missing settings are
    // ignored, but settings without a tab object are an error.
    const VexSVSettings* settings = Settings();
    if (!settings) return 0;
    const engine::Transform* tab = settings->tabGo.get();
    if (!tab) throw std::invalid_argument("ScrollView.SetScrollWheelFactor: the settings name no tab object");
    // The search covers the tab object and those above it; finding no scroll view leaves
    // everything unchanged.
    if (VexUIScrollView* sv = VexUIScrollView::FindAbove(tab)) sv->scrollWheelFactor = LuaRgsHelper::Get<float>(2);
    return 0;
}

int LuaToScrollView::GO_GetScrollEndless(lua_State* L) {
    // A missing pager is pushed as nil, so there is one result in either case.
    LuaToAddonMgr::PushObject(OnTab<VexUIScrollEndless>());
    return 1;
}

int LuaToScrollView::GO_GetScrollObjects(lua_State* L) {
    LuaToAddonMgr::PushObject(OnTab<VexUIScrollObjects>());
    return 1;
}

}  // namespace quillon
