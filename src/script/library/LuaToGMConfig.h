// The developer-tool link for scripts' developer screens: start it, point it at another
// address, close it, ask whether it is connected, and read and write its small
// configuration file "gh/GMTool.json". The link itself decides which addresses it
// connects to (GM_TOOL::TcpClient). None of these raises a script error of its own.
// Main thread only.
#pragma once

#include <lua.hpp>
#include <string_view>

namespace quillon {

class LuaToGMConfig {
public:
    // "GMReconnect"(disconnect, address): false: an address that parses as an IP address
    // replaces the link (the new one connects after 5 s; with no link, at once); any other
    // text does nothing. True: closes and removes a connected link.
    static int GMReconnect(lua_State* L);
    // "GMLoad"(): starts the link on the root object when there is none.
    static int GMLoad(lua_State* L);
    // "SetGMConfig"(name, value): sets the member, or removes it for nil; rewrites the file.
    static int SetGMConfig(lua_State* L);
    // "GetGMConfig"(name): the member's text; nil when missing or empty.
    static int GetGMConfig(lua_State* L);
    // "GetGMConnected"(): whether the link holds a connected socket.
    static int GetGMConnected(lua_State* L);
    // "StrIsIP"(text): whether the text is an IPv4 address in dotted form or an IPv6 address.
    static int StrIsIP(lua_State* L);

    static bool IsIP(std::string_view text);
};

}  // namespace quillon
