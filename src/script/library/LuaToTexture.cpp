/*
 * Binds the toolkit's sprite widget to Lua and lends its texture helpers to other classes.
 * Register opens the class and adds the row table, in which position, visibility, size and click
 * rows point at bodies owned by other classes. The two setters here treat a wrong object
 * differently: SetTexture raises, SetDrawFlip returns quietly.
 */
#include "script/library/LuaToTexture.h"

#include <algorithm>

#include "engine/Component.h"
#include "script/library/LuaToFontString.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/LuaToInteractable.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "toolkit/BasicSprite.h"
#include "toolkit/Sprite.h"

namespace quillon {
namespace {

using T = LuaToTexture;
using G = LuaToGameObject;
using Kind = ScriptClassRow::Kind;

// The row count is fixed in the header. Too many rows fail to compile, but too few leave trailing
// rows with a null name, so change both together.
const std::array<ScriptClassRow, LuaToTexture::kRowCount> kRows{{
    {"GetClassType", Kind::ClassType},
    {"SetTexture", Kind::Function, T::SetTexture},
    {"SetVisible", Kind::Function, LuaToScriptObject::SetVisible},
    {"SetPosition", Kind::Function, G::GO_SetPosition},
    {"GetPosition", Kind::Function, G::GO_GetPosition},
    {"SetDrawFlip", Kind::Function, T::SetDrawFlip},
    {"SetBaseOnWidth", Kind::Function, LuaToScriptObject::SetBaseOnWidth},
    {"SetBaseOnHeight", Kind::Function, LuaToScriptObject::SetBaseOnHeight},
    {"Enable", Kind::Function, LuaToInteractable::Enable},
    {"Disable", Kind::Function, LuaToInteractable::Disable},
    {"GO_index", Kind::Property, G::GO_index_get, G::GO_index_set},
}};

}  // namespace

void LuaToTexture::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<toolkit::Sprite, engine::Component>(TypeOfTextureGraphic);
    ScriptClassRow::AddAll(kRows, toolkit::Sprite::StaticType());
}

std::span<const ScriptClassRow> LuaToTexture::Rows() { return kRows; }

// The aspect is freed before the resize, so that no width- or height-based ratio constrains it. It
// stays free afterwards; the earlier setting is not put back here.
void LuaToTexture::PixelPerfect(toolkit::Widget& widget) {
    widget.set_aspect(toolkit::Aspect::Free);
    widget.MakePixelPerfect();
}

int LuaToTexture::SetTexture(lua_State* L) {
    toolkit::Sprite* sprite = WidgetArg<toolkit::Sprite>(1);
    if (!sprite) LuaRgsHelper::RgsError(false, "invalid arguments to method TextureGraphic:SetTexture");
    sprite->set_spriteName(LuaRgsHelper::Get<std::string>(2));
    // Checked after the name is set, so the resize works on the new sprite. A number such as 1
    // does not count as true here.
    if (lua_isboolean(L, 3) && lua_toboolean(L, 3)) PixelPerfect(*sprite);
    return 0;
}

int LuaToTexture::SetDrawFlip(lua_State* L) {
    toolkit::BasicSprite* sprite = LuaRgsHelper::GetComponent<toolkit::BasicSprite>(1);
    if (!sprite) return 0;
    // Clamping keeps the cast inside the four values 0 to 3: a script's 7 becomes 3 and -1 becomes
    // 0.
    sprite->set_flip(static_cast<toolkit::Flip>(std::clamp(LuaRgsHelper::Get<int32_t>(2), 0, 3)));
    return 0;
}

int LuaToTexture::GetTexture(lua_State* L) {
    return LuaToFontString::FindComponent<toolkit::Sprite>(L, "Cann't find texture arguments: GameObject:GetTexture",
                                                           "GetTexture");
}

}  // namespace quillon
