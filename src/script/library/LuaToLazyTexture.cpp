/*
 * Implements the script functions of the lazily loaded texture widget, and three more that work on
 * scene objects. The class functions take slot 1 through Texture, which raises the script error
 * for a wrong object or a wrong second argument, and then change that one widget. The scene-object
 * functions resolve slot 1 themselves, since that object need not be a texture. Both grayscale
 * functions end in SetGrey, so a shader change comes with the mark that rebuilds the panels.
 */
#include "script/library/LuaToLazyTexture.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GCOptimize.h"
#include "engine/Component.h"
#include "engine/Transform.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/LuaToTexture.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "toolkit/Panel.h"
#include "toolkit/ToolkitMath.h"
#include "ui/LazyTexture.h"
#include "ui/WidgetShaderMgr.h"

namespace quillon {
namespace {

using Z = LuaToLazyTexture;
using G = LuaToGameObject;
using Kind = ScriptClassRow::Kind;

// kRowCount fixes the size: one row too many does not compile, while one too few leaves a blank
// row at the end, so change the count along with the table.
const std::array<ScriptClassRow, LuaToLazyTexture::kRowCount> kRows{{
    {"GetClassType", Kind::ClassType},
    {"SetTexture", Kind::Function, Z::SetTexture},
    {"SetTextureColor", Kind::Function, Z::SetTextureColor},
    {"SetFillAmount", Kind::Function, Z::SetFillAmount},
    {"SetVisible", Kind::Function, LuaToScriptObject::SetVisible},
    {"SetPosition", Kind::Function, G::GO_SetPosition},
    {"GetPosition", Kind::Function, G::GO_GetPosition},
    {"SetDrawFlip", Kind::Function, LuaToTexture::SetDrawFlip},
    {"SetDrawDepth", Kind::Function, LuaToScriptObject::SetUIDrawDepth},
    {"SetDrawAlpha", Kind::Function, LuaToScriptObject::SetDrawAlpha},
    {"SetBaseOnWidth", Kind::Function, LuaToScriptObject::SetBaseOnWidth},
    {"SetBaseOnHeight", Kind::Function, LuaToScriptObject::SetBaseOnHeight},
    {"SetGrayscale", Kind::Function, Z::SetTextureGrayscale},
    {"GO_index", Kind::Property, G::GO_index_get, G::GO_index_set},
}};

// The texture of slot 1 when slot 2 passes `second` (nothing to test without one);
// otherwise the script error "invalid arguments to method: LazyTexture:<function>".
template <class... Second>
LazyTexture* Texture(const char* function) {
    LazyTexture* texture = WidgetArg<LazyTexture>(1);
    // The fold over an empty pack is true, so Texture<>() tests slot 1 alone, while
    // Texture<double>() also wants slot 2 to pass as a double. Callers use the result without a
    // null test and rely on the error leaving the function.
    if (!texture || !(LuaRgsHelper::IsType<Second>(2) && ...)) {
        LuaRgsHelper::RgsError(
            false, std::string("invalid arguments to method: ") + LuaToLazyTexture::TypeOfLazyTexture + ":" + function);
    }
    return texture;
}

void SetGrey(LazyTexture& texture, bool grey) {
    texture.set_shader(WidgetShaderMgr::Load(LuaToLazyTexture::STATUS_shader[grey ? 0 : 1], false));
    toolkit::Widget::MarkParentAsChanged(texture.gameObject());
}

float WidgetWidth(const engine::Transform* t) {
    return toolkit::ToolkitMath::CalculateRelativeWidgetBounds(t, t).size().x;
}

}  // namespace

void LuaToLazyTexture::Register(lua_State* state) {
    // cls is a named local, so it lives until the rows are added; a temporary would be gone before
    // AddAll.
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<LazyTexture, engine::Component>(TypeOfLazyTexture);
    ScriptClassRow::AddAll(kRows, LazyTexture::StaticType());
}

std::span<const ScriptClassRow> LuaToLazyTexture::Rows() { return kRows; }

int LuaToLazyTexture::SetTexture(lua_State* L) {
    LazyTexture* texture = Texture<>("SetTexture");
    texture->set_fileUri(LuaRgsHelper::Get<std::string>(2));
    if (LuaRgsHelper::Get<bool>(3)) LuaToTexture::PixelPerfect(*texture);
    return 0;
}

int LuaToLazyTexture::SetTextureColor(lua_State* L) {
    // The test inside Texture runs before the colour is read, because C++17 evaluates the object
    // expression ahead of the call's arguments.
    Texture<engine::Color>("SetTextureColor")->set_color(LuaRgsHelper::Get<engine::Color>(2));
    return 0;
}

int LuaToLazyTexture::SetFillAmount(lua_State* L) {
    Texture<double>("SetFillAmount")->set_fillAmount(LuaRgsHelper::Get<float>(2));
    return 0;
}

int LuaToLazyTexture::SetTextureGrayscale(lua_State* L) {
    SetGrey(*Texture<>("SetGrayscale"), LuaRgsHelper::Get<bool>(2));
    return 0;
}

int LuaToLazyTexture::SetUIDocking(lua_State* L) {
    engine::Transform* t = LuaRgsHelper::GetTransform(1);
    if (!t) throw std::invalid_argument("GO_SetUIDocking: no scene object");
    const float x = LuaRgsHelper::Get<float>(2);
    const float w = WidgetWidth(t);
    // Without a parent nothing surrounds the object: its parent's width reads as 0.
    const float W = WidgetWidth(t->parent());
    engine::Vector3 p = t->localPosition();
    // With x = 10, W = 100 and w = 40 this gives 10 - 50 + 30 = -10, which is x - w / 2. With w =
    // 140 it gives 10 - 50 + 20 = -20: the last term stays positive for an object wider than its
    // parent.
    p.x = x - W * 0.5f + std::fabs(W - w) * 0.5f;
    t->set_localPosition(p);
    return 0;
}

int LuaToLazyTexture::SetUIGrayscale(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) throw std::invalid_argument("GO_SetUIGrayscale: no scene object");
    const bool grey = LuaRgsHelper::Get<bool>(2);
    // The textures of active objects only.
    std::vector<LazyTexture*> textures;
    go->GetComponentsInChildren(textures, false);
    for (LazyTexture* texture : textures) SetGrey(*texture, grey);
    return 0;
}

int LuaToLazyTexture::GO_SetUIDrawAlpha(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    // A missing object and a missing panel both end quietly, unlike the missing object in the two
    // functions above, and the alpha is read only once a panel is found.
    if (auto* panel = go ? GCOptimize::X_GetComponent<toolkit::Panel>(go) : nullptr) {
        panel->set_alpha(LuaRgsHelper::Get<float>(2));
    }
    return 0;
}

}  // namespace quillon
