// Script class "FontString": the toolkit's text label. Scripts set its text, size,
// spacing, colour and fonts, and drive the typewriter effect on its object. Functions are
// called with method syntax on a label (slot 1); the checked ones test the exact argument
// count first, then the kinds of the label and of argument 2, and raise "Usage: ..." or
// "invalid arguments to method: FontString:<function>". The typewriter functions and
// `GetUILeftPad` check nothing: without an object or an effect they do nothing.
//
// It also holds the component finders (`FindComponent`), whose label member
// `GetFontString` the toggle, input and slider classes and the scene-object class bind,
// and the width measure behind the scene-object class's `GO_GetUILeftPad`. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>
#include <span>

#include "app/GCOptimize.h"
#include "engine/GameObject.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/ScriptClassRow.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

class LuaToFontString {
public:
    static constexpr const char* TypeOfFontString = "FontString";
    static constexpr size_t kRowCount = 12;

    // Opens the class for the label type on the engine component class and adds the rows.
    static void Register(lua_State* state);
    static std::span<const ScriptClassRow> Rows();

    // SetTextHeight(h): the font size becomes the largest integer not above h.
    static int SetTextHeight(lua_State* L);
    // SetTextSpace(font [, sx [, sy]]): the dynamic font; a spacing not given becomes 0.
    static int SetTextSpace(lua_State* L);
    // SetBitmapFont(object [, sx [, sy]]): the bitmap font on that object, when it has
    // one; a spacing not given stays.
    static int SetBitmapFont(lua_State* L);
    static int SetTextColor(lua_State* L);
    // GetIsTypingEffect(): whether the typewriter on the object is typing.
    static int GetIsTypingEffect(lua_State* L);
    // SetTypingEffect([on]): on (any value but false) types again from the start, false
    // shows the whole text.
    static int SetTypingEffect(lua_State* L);
    // SetTypingPerSecond(n): the typing speed, and the running typing is finished.
    static int SetTypingPerSecond(lua_State* L);
    // The `text` property: the label's text; a number is written as its text, any other
    // value that is no string as no text.
    static int text_get(lua_State* L);
    static int text_set(lua_State* L);

    // GetFontString([child]): the label on the object of slot 1 or the child it names.
    static int GetFontString(lua_State* L);
    // GetUILeftPad(): the width of the bounds of every widget under the object, in its
    // own space; 0 without an object.
    static int GetUILeftPad(lua_State* L);

    // A component finder: the T on the object of slot 1 (a component stands for its
    // object) or on the child that slot 2 chooses (LuaToGameObject::ChooseChild), else
    // nil. No object raises `noObject`.
    template <class T>
    static int FindComponent(lua_State* L, const char* noObject, const char* row) {
        engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
        if (!go) LuaRgsHelper::RgsError(false, noObject);
        engine::GameObject* target = LuaToGameObject::ChooseChild(L, *go, 2, row);
        LuaToAddonMgr::PushObject(target ? GCOptimize::X_GetComponent<T>(target) : nullptr);
        return 1;
    }
};

}  // namespace quillon
