// Script library `Quillon.CONST`: device and application constants read once when the
// library opens, accessors of a few global settings, and a property protocol: a table
// whose metatable is `Quillon.CONST` reads and writes the {getter, setter} pairs that
// scripts store in `Quillon.CONST` as properties, while plain constants refuse writes.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToQuillon {
public:
    static constexpr const char* libQuillon = "Quillon.CONST";
    static constexpr const char* GameUseful = "Recording";

    // Scope of the script-facing constants; it holds nothing.
    class QuillonGlobal {};

    // Opens the library, adds its functions and then its constants.
    static void Register(lua_State* state);

    static int __index(lua_State* L);
    static int __newindex(lua_State* L);
    static int GetNoADS(lua_State* L);
    static int SetNoADS(lua_State* L);
    static int GetIsEEA(lua_State* L);
    static int GetIsEditor(lua_State* L);
    static int GetTestADS(lua_State* L);
    static int SetTestADS(lua_State* L);
    static int SetFPS(lua_State* L);
    static int GetFPS(lua_State* L);
    static int SetL10nName(lua_State* L);
    static int GetOptIP(lua_State* L);
    static int SetOptIP(lua_State* L);
    static int GetSwitchMusic(lua_State* L);
    static int SetSwitchMusic(lua_State* L);
    static int SetGoldInit(lua_State* L);
    static int SetGoldDaily(lua_State* L);
    static int SetGoldAds(lua_State* L);
    static int SetDragForce(lua_State* L);
    static int GetDragForce(lua_State* L);
    static int GetPrivacyUrl(lua_State* L);
};

}  // namespace quillon
