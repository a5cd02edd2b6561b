/*
 * Exposes the toolkit's text input to scripts: its label, its enabled state and its text. The
 * members get their widget through Input, which raises a script error naming the member when slot
 * 1 holds no text input, so their bodies can use the result directly. The remaining rows reuse
 * functions of other script classes.
 */
#include "script/library/LuaToInputField.h"

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "script/library/LuaToFontString.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/LuaToTexture.h"
#include "script/library/ScriptWidgetArg.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "toolkit/TextInput.h"

namespace quillon {
namespace {

using I = LuaToInputField;
using Kind = ScriptClassRow::Kind;

const std::array<ScriptClassRow, LuaToInputField::kRowCount> kRows{{
    {"GetTextField", Kind::Function, I::GetTextField},
    {"Enable", Kind::Function, I::Enable},
    {"Disable", Kind::Function, I::Disable},
    {"SetVisible", Kind::Function, LuaToScriptObject::SetVisible},
    {"SetScript", Kind::Function, LuaToScriptObject::SetScript},
    {"GetScript", Kind::Function, LuaToScriptObject::GetScript},
    {"GetFontString", Kind::Function, LuaToFontString::GetFontString},
    {"GetTexture", Kind::Function, LuaToTexture::GetTexture},
    {"text", Kind::Property, I::text_get, I::text_set},
}};

// The input of slot 1, after the exact count when `usage` is given; `invalid` follows
// "invalid arguments to method: InputField".
toolkit::TextInput* Input(lua_State* L, const char* invalid, const char* usage = nullptr) {
    // The count is checked before the widget, so a call with extra arguments reports the usage
    // text even when slot 1 is wrong too. Members that pass no usage skip this check.
    if (usage) LuaRgsHelper::luaL_argcheck(L, 1, usage);
    toolkit::TextInput* input = WidgetArg<toolkit::TextInput>(1);
    if (!input) LuaRgsHelper::RgsError(false, std::string("invalid arguments to method: InputField") + invalid);
    return input;
}

}  // namespace

void LuaToInputField::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<toolkit::TextInput, engine::Component>(TypeOfInputField);
    ScriptClassRow::AddAll(kRows, toolkit::TextInput::StaticType());
}

std::span<const ScriptClassRow> LuaToInputField::Rows() { return kRows; }

int LuaToInputField::GetTextField(lua_State* L) {
    // Pushes the label object itself, not the text it shows; scripts read the text through the
    // "text" property.
    LuaToAddonMgr::PushObject(Input(L, ":GetTextField")->label.get());
    return 1;
}

int LuaToInputField::Enable(lua_State* L) {
    // The input in slot 1 is the one argument counted, so input:Enable() passes and
    // input:Enable(true) gives the usage error.
    Input(L, ":Enable", "Usage: Enable(\"void\")")->set_interactable(true);
    return 0;
}

int LuaToInputField::Disable(lua_State* L) {
    Input(L, ":Disable", "Usage: Disable(\"void\")")->set_interactable(false);
    return 0;
}

int LuaToInputField::text_get(lua_State* L) { return LuaRgsHelper::Put(std::string_view(Input(L, ".text")->value())); }

int LuaToInputField::text_set(lua_State* L) {
    toolkit::TextInput* input = Input(L, ".text");
    size_t len = 0;
    // The new value of a property write is in slot 3. lua_isstring also accepts numbers, so 12 is
    // stored as "12"; nil, booleans and tables clear the text instead of raising an error. The
    // length is passed along, so embedded zero bytes survive.
    const char* text = lua_isstring(L, 3) ? lua_tolstring(L, 3, &len) : nullptr;
    input->set_value(std::string_view(text ? text : "", len));
    return 0;
}

}  // namespace quillon
