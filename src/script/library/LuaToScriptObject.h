// The functions that several script classes share: binding a script function to a touch
// or drag event of an object by handler name, and a few widget settings (name, visibility,
// alpha, depth, size by width or height, panel refresh). It opens no table of its own:
// the scene-object class and the widget classes put these into their class tables. Slot 1
// is always the object or widget the function is called on; a widget handle stands for
// its object. Argument faults are script errors raised before anything changes. Main
// thread only.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToScriptObject {
public:
    // SetScript(handler, fn): binds fn to the object's event of that handler name (or of
    // the decimal number of its member); the handlers nothing sends, and a number above
    // the last member, release fn at once and bind nothing. Exactly 3 arguments, an
    // object, a function.
    static int SetScript(lua_State* L);
    // GetScript(handler): nothing, after its count check.
    static int GetScript(lua_State* L);
    // GetName(): the object's name.
    static int GetName(lua_State* L);
    // SetVisible(flag): activates the component's object (and its children when none of
    // them is active), or deactivates it.
    static int SetVisible(lua_State* L);
    // SetDrawAlpha(alpha): the widget's alpha.
    static int SetDrawAlpha(lua_State* L);
    // SetUIDrawDepth(depth, child): the depth of the object's widget, or of the widget of
    // the descendant that the child path names.
    static int SetUIDrawDepth(lua_State* L);
    // SetBaseOnWidth(width) / SetBaseOnHeight(height): pixel-perfect first, then the
    // aspect follows that side and the other side follows the widget's ratio.
    static int SetBaseOnWidth(lua_State* L);
    static int SetBaseOnHeight(lua_State* L);
    // MarkParentAsChanged(): every widget under the object finds its panel again.
    static int MarkParentAsChanged(lua_State* L);
    // RemoveScript(handler): clears one binding of a listener or drag-drop item the object
    // already has. No script class registers it.
    static int RemoveScript(lua_State* L);
};

}  // namespace quillon
