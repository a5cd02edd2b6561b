/*
 * Passes script arguments to the static functions of TcpClient and converts its answers back to
 * script values, keeping no state here.
 */
#include "script/library/LuaToGMConfig.h"

#include <optional>
#include <string>

#include "app/GameApp.h"
#include "app/TcpClient.h"
#include "host/TcpSocket.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

using GM_TOOL::TcpClient;

bool LuaToGMConfig::IsIP(std::string_view text) {
    return !text.empty() && (host::TcpSocket::IsIPv4(text) || TcpClient::IsIPv6(text));
}

int LuaToGMConfig::GMReconnect(lua_State* L) {
    // The disconnect case returns before slot 2 is read, so a script may pass true alone.
    if (LuaRgsHelper::Get<bool>(1)) {
        if (TcpClient::Connected()) TcpClient::DisconnectServer();
        return 0;
    }
    const std::string address = LuaRgsHelper::Get<std::string>(2);
    // The address is parsed first, so a host name or an empty text leaves the current link
    // running.
    if (IsIP(address)) TcpClient::ReconnectServer(address);
    return 0;
}

int LuaToGMConfig::GMLoad(lua_State* L) {
    TcpClient::Load(GameApp::GetRootObject());
    return 0;
}

int LuaToGMConfig::SetGMConfig(lua_State* L) {
    const std::string name = LuaRgsHelper::Get<std::string>(1);
    std::optional<std::string> value;
    const int type = lua_type(L, 2);
    // Any other type leaves the optional empty, which SaveConfig takes as a removal; an empty
    // string is still passed on as a value.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) value = LuaRgsHelper::Get<std::string>(2);
    TcpClient::SaveConfig(name, std::move(value));
    return 0;
}

int LuaToGMConfig::GetGMConfig(lua_State* L) {
    const std::optional<std::string> value = TcpClient::LoadConfig(LuaRgsHelper::Get<std::string>(1));
    return value ? LuaRgsHelper::Put<std::string>(*value) : LuaRgsHelper::PutNil();
}

int LuaToGMConfig::GetGMConnected(lua_State* L) { return LuaRgsHelper::Put<bool>(TcpClient::Connected()); }

int LuaToGMConfig::StrIsIP(lua_State* L) { return LuaRgsHelper::Put<bool>(IsIP(LuaRgsHelper::Get<std::string>(1))); }

}  // namespace quillon
