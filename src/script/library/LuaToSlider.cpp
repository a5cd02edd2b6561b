/*
 * Binds the toolkit's slider to Lua. A fixed row table pairs the script names with C functions,
 * and Register passes it to ScriptClassRow::AddAll once the class is open. The value and change
 * properties take their slider from slot 1 through one helper, which turns a wrong object into a
 * script error. The function rows borrow their bodies from the other widget classes, so a change
 * there shows up here too.
 */
#include "script/library/LuaToSlider.h"

#include "bridge/ScriptFunction.h"
#include "engine/Component.h"
#include "script/library/LuaToFontString.h"
#include "script/library/LuaToInteractable.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/LuaToTexture.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "toolkit/Slider.h"

namespace quillon {
namespace {

using S = LuaToSlider;
using Kind = ScriptClassRow::Kind;

const std::array<ScriptClassRow, LuaToSlider::kRowCount> kRows{{
    {"SetVisible", Kind::Function, LuaToScriptObject::SetVisible},
    {"GetFontString", Kind::Function, LuaToFontString::GetFontString},
    {"GetTexture", Kind::Function, LuaToTexture::GetTexture},
    {"Enable", Kind::Function, LuaToInteractable::Enable},
    {"Disable", Kind::Function, LuaToInteractable::Disable},
    {"value", Kind::Property, S::value_get, S::value_set},
    {"OnValueChanged", Kind::Property, nullptr, S::OnValueChanged_set},
}};

// Callers use the result without a null check, so they rely on the error call not returning when
// slot 1 holds no slider.
toolkit::Slider* Slider(const char* invalid) {
    toolkit::Slider* slider = WidgetArg<toolkit::Slider>(1);
    if (!slider) LuaRgsHelper::RgsError(false, invalid);
    return slider;
}

// The function of the list's script entry; none without one.
ScriptFunctionPtr ScriptEntryFunction(const toolkit::EventList& list) {
    for (const toolkit::EventList::Entry& entry : list) {
        // The cast tells a script's entry from the toolkit's own; the search ends at the first
        // match.
        if (const auto* script = dynamic_cast<const LuaRgsHelper::LuaEventDelegate*>(entry.get())) {
            return script->luaDelegate->m_function;
        }
    }
    return nullptr;
}

}  // namespace

void LuaToSlider::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<toolkit::Slider, engine::Component>(TypeOfSlider);
    ScriptClassRow::AddAll(kRows, toolkit::Slider::StaticType());
}

std::span<const ScriptClassRow> LuaToSlider::Rows() { return kRows; }

int LuaToSlider::value_get(lua_State* L) {
    return LuaRgsHelper::Put<float>(Slider("invalid arguments to method: Slider.value")->value());
}

int LuaToSlider::value_set(lua_State* L) {
    // The new value is in slot 3 because an assignment passes the object, the key and the value in
    // that order.
    Slider("invalid arguments to method: Slider.value")->set_value(LuaRgsHelper::Get<float>(3));
    return 0;
}

int LuaToSlider::OnValueChanged_set(lua_State* L) {
    toolkit::EventList& list = Slider("invalid arguments to method: Slider.OnValueChanged")->onChange;
    // The script gave the old function up: its reference goes now, even while something
    // else (a dispatch under way, a script's handle on the entry) keeps the entry alive. A
    // value that is no function raises before anything changes.
    const ScriptFunctionPtr replaced = ScriptEntryFunction(list);
    // The old function had to be looked up before this call. Afterwards the list would yield the
    // new one, and the Dispose below would release the function just hooked.
    LuaRgsHelper::EventDelegate_Set(list);
    if (replaced) replaced->Dispose();
    return 0;
}

int LuaToSlider::GetSlider(lua_State* L) {
    return LuaToFontString::FindComponent<toolkit::Slider>(L, "Cann't find texture arguments: GameObject:GetSlider",
                                                           "GetSlider");
}

}  // namespace quillon
