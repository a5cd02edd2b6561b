// Script class "LuaCSFrame": a script drives its own frame with it: binds the frame to
// named events of the event bus, reads and changes its strata and level (the depth band
// of its panels), brings it to the front or sends it to the back, and asks whether it is
// in front. Functions are called with method syntax on a frame object (slot 1), which
// each checks first, after the exact argument count where it has one. A strata name that
// names no strata value, and a missing event name, are the entry point's script error;
// the frame stays as it was. Main thread only.
#pragma once

#include <array>
#include <lua.hpp>

#include "script/library/LuaToGameFunc.h"

namespace quillon {

class LuaToFrame {
public:
    static constexpr const char* TypeOfLuaCSFrame = "LuaCSFrame";
    static constexpr size_t kFunctionCount = 10;

    // Opens the class for the frame component type, with the engine component class as
    // its base, and adds the functions in their fixed order.
    static void Register(lua_State* state);
    static const std::array<LuaToGameFunc::Function, kFunctionCount>& Functions();

    // RegisterEvent(name) / UnregisterEvent(name): the frame joins or leaves the event's
    // list on the bus (a frame is listed once).
    static int RegisterEvent(lua_State* L);
    static int UnregisterEvent(lua_State* L);
    // GetFrameStrata(): the strata's name ("DIALOG"), or its decimal text for a value
    // without one (0 before any strata was set); a frame without strata record reads as
    // "BACKGROUND".
    static int GetFrameStrata(lua_State* L);
    // SetFrameStrata(name): the strata of that exact name.
    static int SetFrameStrata(lua_State* L);
    static int SetFrameLevel(lua_State* L);
    static int GetFrameLevel(lua_State* L);
    // Hide(): to the background, behind the UI camera's far clip plane.
    static int Hide(lua_State* L);
    // Show([z]): to the front at depth factor z (0 without one).
    static int Show(lua_State* L);
    // IsShown(): not in the background.
    static int IsFrameShown(lua_State* L);
};

}  // namespace quillon
