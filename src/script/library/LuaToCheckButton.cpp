/*
 * Binds the toggle to scripts through one fixed table of rows. Register opens the class and then
 * adds the table; from then on each script function defined here passes through Toggle, which vets
 * slot 1 before the widget is used. Visibility, script handlers, label and texture lookups and the
 * object properties reuse functions of other script classes.
 */
#include "script/library/LuaToCheckButton.h"

#include <string>

#include "engine/Component.h"
#include "script/library/LuaToFontString.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/LuaToTexture.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "toolkit/Sprite.h"
#include "toolkit/Toggle.h"

namespace quillon {
namespace {

using C = LuaToCheckButton;
using G = LuaToGameObject;
using Kind = ScriptClassRow::Kind;

// The array's size is kRowCount, so a row added here needs that constant raised, or the table does
// not compile.
const std::array<ScriptClassRow, LuaToCheckButton::kRowCount> kRows{{
    {"GetChecked", Kind::Function, C::GetChecked},
    {"SetChecked", Kind::Function, C::SetChecked},
    {"GetCheckedTexture", Kind::Function, C::GetCheckedTexture},
    {"Enable", Kind::Function, C::Enable},
    {"Disable", Kind::Function, C::Disable},
    {"SetVisible", Kind::Function, LuaToScriptObject::SetVisible},
    {"SetScript", Kind::Function, LuaToScriptObject::SetScript},
    {"GetScript", Kind::Function, LuaToScriptObject::GetScript},
    {"GetFontString", Kind::Function, LuaToFontString::GetFontString},
    {"GetTexture", Kind::Function, LuaToTexture::GetTexture},
    {"GetLazyTexture", Kind::Function, G::GO_GetUILazyTexture},
    {"GO_index", Kind::Property, G::GO_index_get, G::GO_index_set},
    {"GO_depth", Kind::Property, G::GO_depth_get, G::GO_depth_set},
}};

// The toggle of slot 1, after the exact count when `usage` is given.
toolkit::Toggle* Toggle(lua_State* L, const char* function, const char* usage = nullptr) {
    // The expected count of 1 is the toggle itself, so a call written with the colon passes no
    // further argument. Callers use the returned pointer untested and so rely on RgsError not
    // coming back for a null toggle.
    if (usage) LuaRgsHelper::luaL_argcheck(L, 1, usage);
    toolkit::Toggle* toggle = WidgetArg<toolkit::Toggle>(1);
    if (!toggle) LuaRgsHelper::RgsError(false, std::string("invalid arguments to method: CheckButton:") + function);
    return toggle;
}

}  // namespace

void LuaToCheckButton::Register(lua_State* state) {
    // Named, though not read again, so that it lives until the rows have been added; a temporary
    // would be destroyed at the end of this statement.
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<toolkit::Toggle, engine::Component>(TypeOfCheckButton);
    ScriptClassRow::AddAll(kRows, toolkit::Toggle::StaticType());
}

std::span<const ScriptClassRow> LuaToCheckButton::Rows() { return kRows; }

int LuaToCheckButton::GetChecked(lua_State* L) {
    return LuaRgsHelper::Put<bool>(Toggle(L, "GetChecked", "Usage: GetChecked()")->value());
}

int LuaToCheckButton::SetChecked(lua_State* L) {
    // No usage text is passed, so the argument count is not checked. Slot 1 is still vetted before
    // the value in slot 2 is read.
    Toggle(L, "SetChecked")->set_value(LuaRgsHelper::Get<bool>(2));
    return 0;
}

int LuaToCheckButton::GetCheckedTexture(lua_State* L) {
    const toolkit::Toggle* toggle = Toggle(L, "GetCheckedTexture", "Usage: GetCheckedTexture()");
    // The cast gives null both for an unset widget and for one that is not a sprite, so scripts
    // see nil in either case.
    LuaToAddonMgr::PushObject(dynamic_cast<toolkit::Sprite*>(toggle->activeSprite.get()));
    return 1;
}

int LuaToCheckButton::Enable(lua_State* L) {
    Toggle(L, "Enable", "Usage: Enable(\"void\")")->set_interactable(true);
    return 0;
}

int LuaToCheckButton::Disable(lua_State* L) {
    Toggle(L, "Disable", "Usage: Disable(\"void\")")->set_interactable(false);
    return 0;
}

}  // namespace quillon
