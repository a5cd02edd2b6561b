/*
 * Maps script calls on a text label to toolkit::Label and toolkit::TypewriterEffect. Register
 * opens the script class first and then hands over the rows, some of which point at handlers
 * shared with other script classes. At call time the label setters get their target through
 * LabelWith, which raises the script error for them, while the typewriter functions use Typewriter
 * and treat a null result as nothing to do. Each handler returns the number of values it leaves
 * for the script, so the setters return 0.
 */
#include "script/library/LuaToFontString.h"

#include <cmath>
#include <string>
#include <string_view>

#include "engine/Font.h"
#include "engine/Transform.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/ScriptWidgetArg.h"
#include "toolkit/BitmapFont.h"
#include "toolkit/Label.h"
#include "toolkit/ToolkitMath.h"
#include "toolkit/TypewriterEffect.h"

namespace quillon {
namespace {

using F = LuaToFontString;
using Row = ScriptClassRow;
using Kind = ScriptClassRow::Kind;

// The array size is fixed by kRowCount: an extra row does not compile, but a missing one leaves an
// empty row at the end, so the constant and the list have to change together.
const std::array<Row, LuaToFontString::kRowCount> kRows{{
    {"SetVisible", Kind::Function, LuaToScriptObject::SetVisible},
    {"SetTextHeight", Kind::Function, F::SetTextHeight},
    {"SetTextSpace", Kind::Function, F::SetTextSpace},
    {"SetBitmapFont", Kind::Function, F::SetBitmapFont},
    {"SetPosition", Kind::Function, LuaToGameObject::GO_SetPosition},
    {"GetPosition", Kind::Function, LuaToGameObject::GO_GetPosition},
    {"SetTextColor", Kind::Function, F::SetTextColor},
    {"GetIsTypingEffect", Kind::Function, F::GetIsTypingEffect},
    {"SetTypingEffect", Kind::Function, F::SetTypingEffect},
    {"SetTypingPerSecond", Kind::Function, F::SetTypingPerSecond},
    {"TweenUIPopScale", Kind::Function, LuaToGameObject::GO_TweenUIPopScale},
    {"text", Kind::Property, F::text_get, F::text_set},
}};

// The label of slot 1 when slot 2 passes the kind test `second`; otherwise the script
// error "invalid arguments to method: FontString:<function>".
template <class Second>
toolkit::Label* LabelWith(const char* function) {
    toolkit::Label* label = WidgetArg<toolkit::Label>(1);
    // Callers use the returned label without a null test of their own, so they depend on RgsError
    // leaving the function.
    if (!label || !LuaRgsHelper::IsType<Second>(2)) {
        LuaRgsHelper::RgsError(false, std::string("invalid arguments to method: FontString:") + function);
    }
    return label;
}

// A missing object and an object without the effect both come back as null, so callers need a
// single test.
toolkit::TypewriterEffect* Typewriter() {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    return go ? GCOptimize::X_GetComponent<toolkit::TypewriterEffect>(go) : nullptr;
}

}  // namespace

void LuaToFontString::Register(lua_State* state) {
    // The named local keeps the class object alive until the rows are added; an unnamed temporary
    // would be destroyed at the end of this statement.
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<toolkit::Label, engine::Component>(TypeOfFontString);
    ScriptClassRow::AddAll(kRows, toolkit::Label::StaticType());
}

std::span<const ScriptClassRow> LuaToFontString::Rows() { return kRows; }

int LuaToFontString::SetTextHeight(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 2, "Usage: SetTextHeight(\"fontHeight\")");
    toolkit::Label* label = LabelWith<double>("SetTextHeight");
    // Floor differs from the bare cast for negative input: 12.9 gives 12 either way, but -1.5
    // gives -2 where the cast alone would give -1.
    label->set_fontSize(static_cast<int>(std::floor(LuaRgsHelper::Get<double>(2))));
    return 0;
}

int LuaToFontString::SetTextSpace(lua_State* L) {
    toolkit::Label* label = LabelWith<engine::Font*>("SetTextSpace");
    // Slot 2 can pass the kind test and still yield null; the label then keeps its font while both
    // spacings are still written.
    if (engine::Font* font = LuaRgsHelper::Get<engine::Font*>(2)) label->set_trueTypeFont(font);
    label->set_spacingX(LuaRgsHelper::IsType<double>(3) ? LuaRgsHelper::Get<int32_t>(3) : 0);
    label->set_spacingY(LuaRgsHelper::IsType<double>(4) ? LuaRgsHelper::Get<int32_t>(4) : 0);
    return 0;
}

int LuaToFontString::SetBitmapFont(lua_State* L) {
    toolkit::Label* label = LabelWith<engine::GameObject*>("SetBitmapFont");
    const engine::GameObject* fontObject = LuaRgsHelper::Get<engine::GameObject*>(2);
    if (auto* font = fontObject ? GCOptimize::X_GetComponent<toolkit::BitmapFont>(fontObject) : nullptr) {
        label->set_bitmapFont(font);
    }
    // Unlike SetTextSpace, a missing number leaves the spacing alone, so a script can swap the
    // font without losing its layout.
    if (LuaRgsHelper::IsType<double>(3)) label->set_spacingX(LuaRgsHelper::Get<int32_t>(3));
    if (LuaRgsHelper::IsType<double>(4)) label->set_spacingY(LuaRgsHelper::Get<int32_t>(4));
    return 0;
}

int LuaToFontString::SetTextColor(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 2, "Usage: SetTextColor(\"textColor\")");
    LabelWith<engine::Color>("SetTextColor")->set_color(LuaRgsHelper::Get<engine::Color>(2));
    return 0;
}

int LuaToFontString::GetIsTypingEffect(lua_State* L) {
    const toolkit::TypewriterEffect* typing = Typewriter();
    return LuaRgsHelper::Put<bool>(typing && typing->isActive());
}

int LuaToFontString::SetTypingEffect(lua_State* L) {
    // Only a real boolean false turns the effect off: a missing argument, nil and even the number
    // 0 count as on.
    const bool on = lua_isboolean(L, 2) ? lua_toboolean(L, 2) != 0 : true;
    toolkit::TypewriterEffect* typing = Typewriter();
    if (!typing) return 0;
    if (on) {
        typing->ResetToBeginning();
    } else {
        typing->Finish();
    }
    return 0;
}

int LuaToFontString::SetTypingPerSecond(lua_State* L) {
    toolkit::TypewriterEffect* typing = Typewriter();
    if (!typing) return 0;
    typing->charsPerSecond = LuaRgsHelper::Get<int32_t>(2);
    // Finishing comes after the new speed is stored; SetTypingEffect(true) then starts a run from
    // the beginning with it.
    typing->Finish();
    return 0;
}

int LuaToFontString::text_get(lua_State* L) {
    const toolkit::Label* label = WidgetArg<toolkit::Label>(1);
    if (!label) return LuaRgsHelper::PutNil();
    return LuaRgsHelper::Put(std::string_view(label->text()));
}

int LuaToFontString::text_set(lua_State* L) {
    toolkit::Label* label = WidgetArg<toolkit::Label>(1);
    if (!label) {
        // Reading text without a label gives nil, but writing raises. A table in slot 1 is an
        // object that is not a label, anything else is reported as nil.
        LuaRgsHelper::RgsError(false,
                               lua_istable(L, 1) ? "Unknown member name text" : "Attempt to index text on a nil value");
    }
    size_t len = 0;
    // A number turns into its text in its slot; any other value is no text.
    const char* text = lua_isstring(L, 3) ? lua_tolstring(L, 3, &len) : nullptr;
    // The explicit length keeps zero bytes inside the text; without text, len is still 0 and the
    // label is emptied.
    label->set_text(std::string_view(text ? text : "", len));
    return 0;
}

int LuaToFontString::GetFontString(lua_State* L) {
    return FindComponent<toolkit::Label>(L, "Cann't find text arguments: Component:GetFontString", "GetFontString");
}

int LuaToFontString::GetUILeftPad(lua_State* L) {
    const engine::Transform* t = LuaRgsHelper::GetTransform(1);
    if (!t) return LuaRgsHelper::Put<float>(0);
    // Passing the same transform twice measures its widgets in its own space, so the result does
    // not include its own scale.
    return LuaRgsHelper::Put<float>(toolkit::ToolkitMath::CalculateRelativeWidgetBounds(t, t).size().x);
}

}  // namespace quillon
