// The click switch of any scene object for scripts: bound as `Enable` and `Disable` by the
// slider and sprite classes and as `GO_UIClickEnable` / `GO_UIClickDisable` by the
// scene-object class. It opens no table of its own. Main thread only.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToInteractable {
public:
    // Enable() / Disable(): the object of slot 1 (a component stands for its object) gets
    // its InteractableComponent, added when missing, switched on or off, and so does a
    // JellyButton on it. No object is the entry point's script error.
    static int Enable(lua_State* L);
    static int Disable(lua_State* L);
};

}  // namespace quillon
