// Script classes `Engine.Object` and `Engine.GameObject`: the scene-object interface for
// scripts. Its functions and properties are added here as that interface lands; for now
// it opens both classes and makes every engine object reach scripts as a weak handle.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToGameObject {
public:
    // Opens `Engine.Object`, then `Engine.GameObject` with `Engine.Object` as its base,
    // and installs the weak push rule for the engine's object base type.
    static void Register(lua_State* state);
};

}  // namespace quillon
