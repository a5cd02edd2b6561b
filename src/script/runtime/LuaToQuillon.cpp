/*
 * Gives scripts the Quillon library: functions that read and write game settings, constants
 * describing the app and device, and the two handlers behind property access. Register adds the
 * functions first and then writes the constants straight into the library table. Property reads
 * and writes arrive in __index and __newindex, which look the key up in the object's metatable: an
 * entry that is a table is a property, with its getter in slot 1 and its setter in slot 2. The
 * remaining functions pass single values between the script stack and the game's global settings.
 */
#include "script/runtime/LuaToQuillon.h"

#include <string>
#include <string_view>

#include "app/FWArg.h"
#include "app/FWDebugUtil.h"
#include "app/GameAppVers.h"
#include "app/GameDefine.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleUri.h"
#include "data/MBLocalization.h"
#include "engine/Application.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {
namespace {

// Expects the target table on top of the stack; after key and value are pushed it lies at -3. The
// raw write bypasses __newindex, which is there for script writes. Both pushed values are
// consumed, so the table is on top again for the next call.
void SetConst(lua_State* L, const char* key, std::string_view value) {
    lua_pushstring(L, key);
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

void SetConst(lua_State* L, const char* key, int value) {
    lua_pushstring(L, key);
    lua_pushinteger(L, value);
    lua_rawset(L, -3);
}

// A text must not turn into a boolean on the way.
void SetConst(lua_State* L, const char* key, const char* value) = delete;

// Pushed as a real boolean because Lua treats the number 0 as true, which would make a false flag
// pass a script's test.
void SetConst(lua_State* L, const char* key, bool value) {
    lua_pushstring(L, key);
    lua_pushboolean(L, value ? 1 : 0);
    lua_rawset(L, -3);
}

// A key as log lines show it: text and numbers as their text, other values by type.
std::string KeyText(lua_State* L, int idx) {
    const int type = lua_type(L, idx);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t len = 0;
        // lua_tolstring turns a number into text in its own slot, so this is for use after the key
        // has served its lookup, as in __newindex.
        const char* p = lua_tolstring(L, idx, &len);
        return std::string(p, len);
    }
    return lua_typename(L, type);
}

int PutInt(int v) { return LuaRgsHelper::Put<int32_t>(v); }
// The functions here take their value as argument 1, whereas __newindex hands a property's setter
// the value as argument 3; the two forms are not interchangeable.
int ArgInt() { return LuaRgsHelper::Get<int32_t>(1); }

}  // namespace

void LuaToQuillon::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libQuillon);
    LuaRgsHelper::FunctionX("__index", __index);
    LuaRgsHelper::FunctionX("__newindex", __newindex);
    LuaRgsHelper::FunctionX("GetNoADS", GetNoADS);
    LuaRgsHelper::FunctionX("SetNoADS", SetNoADS);
    LuaRgsHelper::FunctionX("GetIsEEA", GetIsEEA);
    LuaRgsHelper::FunctionX("GetIsEditor", GetIsEditor);
    LuaRgsHelper::FunctionX("GetTestADS", GetTestADS);
    LuaRgsHelper::FunctionX("SetTestADS", SetTestADS);
    LuaRgsHelper::FunctionX("SetFPS", SetFPS);
    LuaRgsHelper::FunctionX("GetFPS", GetFPS);
    LuaRgsHelper::FunctionX("SetL10nName", SetL10nName);
    LuaRgsHelper::FunctionX("GetOptIP", GetOptIP);
    LuaRgsHelper::FunctionX("SetOptIP", SetOptIP);
    LuaRgsHelper::FunctionX("GetSwitchMusic", GetSwitchMusic);
    LuaRgsHelper::FunctionX("SetSwitchMusic", SetSwitchMusic);
    LuaRgsHelper::FunctionX("SetGoldInit", SetGoldInit);
    LuaRgsHelper::FunctionX("SetGoldDaily", SetGoldDaily);
    LuaRgsHelper::FunctionX("SetGoldAds", SetGoldAds);
    LuaRgsHelper::FunctionX("SetDragForce", SetDragForce);
    LuaRgsHelper::FunctionX("GetDragForce", GetDragForce);
    LuaRgsHelper::FunctionX("GetPrivacyUrl", GetPrivacyUrl);

    const engine::DeviceInfo& d = engine::SystemInfo::device();
    std::string dpi;
    // The density goes to scripts as text, formatted by FWArg, not as a number.
    FWArg(engine::Screen::dpi()).AppendTo(dpi);
    // The slash is added so that scripts can append a relative name directly.
    SetConst(state, "dataPath", AssetBundleUri::mPersistentDataPath() + "/");
    SetConst(state, "platform", AssetBundleUri::m_app_platform());
    SetConst(state, "appSign", AssetBundleUri::m_app_sign());
    SetConst(state, "appMaker", AssetBundleUri::m_app_maker());
    // Width and height are copied once at registration, so a later change of the screen does not
    // reach these constants.
    SetConst(state, "ScreenWidth", engine::Screen::width());
    SetConst(state, "ScreenHeight", engine::Screen::height());
    SetConst(state, "ScreenDpi", dpi);
    // The explicit view selects the text overload; the one for const char* is deleted.
    SetConst(state, "GameUseful", std::string_view(GameUseful));
    SetConst(state, "deviceName", d.deviceName);
    SetConst(state, "deviceType", engine::SystemInfo::deviceTypeValue());
    SetConst(state, "DeviceId", d.deviceUniqueIdentifier);
    SetConst(state, "GLID", d.graphicsDeviceID);
    SetConst(state, "GLName", d.graphicsDeviceName);
    SetConst(state, "GLType", engine::SystemInfo::graphicsDeviceTypeValue());
    SetConst(state, "GLVendor", d.graphicsDeviceVendor);
    SetConst(state, "GLVendorID", d.graphicsDeviceVendorID);
    SetConst(state, "GLVersion", d.graphicsDeviceVersion);
    SetConst(state, "GLMemorySize", d.graphicsMemorySize);
    SetConst(state, "GLMultiThreaded", d.graphicsMultiThreaded);
    SetConst(state, "GLShaderLevel", d.graphicsShaderLevel);
    SetConst(state, "maxTextureSize", d.maxTextureSize);
    SetConst(state, "SystemSoftware", d.operatingSystem);
    SetConst(state, "ProcessorCount", d.processorCount);
    SetConst(state, "ProcessorFrequency", d.processorFrequency);
    SetConst(state, "ProcessorType", d.processorType);
    SetConst(state, "MemorySize", d.systemMemorySize);
}

int LuaToQuillon::__index(lua_State* L) {
    // Fixes the slots that the code below counts on: 1 object, 2 key, 3 metatable, 4 the entry
    // found, 5 the getter.
    lua_settop(L, 2);
    if (!lua_getmetatable(L, 1)) {
        FWDebugUtil::LogError("failed get Quillon metatable");
        return LuaRgsHelper::PutNil();
    }
    lua_pushvalue(L, 2);
    // A raw lookup, so that a missing key cannot call this handler again.
    lua_rawget(L, 3);
    // Only a table counts as a property here; a missing key or a plain value reads as nil.
    if (!lua_istable(L, 4)) return LuaRgsHelper::PutNil();
    lua_rawgeti(L, 4, 1);
    lua_pushvalue(L, 1);
    // The call replaces the getter and its argument with the results, so a top of 4 afterwards
    // means that it returned nothing.
    lua_call(L, 1, LUA_MULTRET);
    // The getter's last result is on top; none reads as nil.
    if (lua_gettop(L) == 4) lua_pushnil(L);
    return 1;
}

int LuaToQuillon::__newindex(lua_State* L) {
    // Slots from here on: 1 object, 2 key, 3 new value, 4 metatable, 5 the entry found, 6 the
    // setter.
    lua_settop(L, 3);
    if (!lua_getmetatable(L, 1)) {
        FWDebugUtil::LogError("failed get Quillon metatable");
        return 0;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, 4);
    if (lua_istable(L, 5)) {
        lua_rawgeti(L, 5, 2);
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        // The setter receives object, key and value, and its results are discarded.
        lua_call(L, 3, 0);
    } else if (!lua_isnil(L, 5)) {
        FWDebugUtil::LogError("write to Quillon constant : {0}", KeyText(L, 2));
    } else {
        FWDebugUtil::LogError("bad Quillon property name : {0}", KeyText(L, 2));
    }
    return 0;
}

int LuaToQuillon::GetNoADS(lua_State* L) { return PutInt(GameGlobal::NoADS); }

int LuaToQuillon::SetNoADS(lua_State* L) {
    GameGlobal::NoADS = ArgInt();
    return 0;
}

int LuaToQuillon::GetIsEEA(lua_State* L) { return PutInt(GameGlobal::IsEEA); }

// Answers 0 without consulting any state.
int LuaToQuillon::GetIsEditor(lua_State* L) { return PutInt(0); }

int LuaToQuillon::GetTestADS(lua_State* L) { return PutInt(GameGlobal::TestADS); }

int LuaToQuillon::SetTestADS(lua_State* L) {
    GameGlobal::TestADS = ArgInt();
    return 0;
}

int LuaToQuillon::SetFPS(lua_State* L) {
    GameGlobal::FPS = ArgInt();
    return 0;
}

int LuaToQuillon::GetFPS(lua_State* L) { return PutInt(GameGlobal::FPS); }

int LuaToQuillon::SetL10nName(lua_State* L) {
    // Without a localization instance the name is dropped; it is not kept for later.
    if (MBLocalization::instance) MBLocalization::instance->RetryLoad(LuaRgsHelper::Get<std::string>(1));
    return 0;
}

int LuaToQuillon::GetOptIP(lua_State* L) { return LuaRgsHelper::Put<std::string>(GameGlobal::OptIP); }

int LuaToQuillon::SetOptIP(lua_State* L) {
    GameGlobal::OptIP = LuaRgsHelper::Get<std::string>(1);
    return 0;
}

int LuaToQuillon::GetSwitchMusic(lua_State* L) { return PutInt(GameGlobal::SwitchMusic); }

int LuaToQuillon::SetSwitchMusic(lua_State* L) {
    GameGlobal::SwitchMusic = ArgInt();
    return 0;
}

int LuaToQuillon::SetGoldInit(lua_State* L) {
    GameDefine::set_CoinsInit(ArgInt());
    return 0;
}

int LuaToQuillon::SetGoldDaily(lua_State* L) {
    GameDefine::set_CoinsDaily(ArgInt());
    return 0;
}

int LuaToQuillon::SetGoldAds(lua_State* L) {
    GameDefine::set_CoinsAds(ArgInt());
    return 0;
}

int LuaToQuillon::SetDragForce(lua_State* L) {
    GameDefine::set_dragForce(ArgInt());
    return 0;
}

int LuaToQuillon::GetDragForce(lua_State* L) { return PutInt(GameDefine::dragForce()); }

int LuaToQuillon::GetPrivacyUrl(lua_State* L) {
    const nlohmann::json& route = GameAppVers::mRouteCfg;
    // The route configuration may hold something other than an object, in which case there are no
    // keys to look up and the script gets nil.
    if (!route.is_object()) return LuaRgsHelper::PutNil();
    const auto it = route.find(LuaRgsHelper::Get<std::string>(1));
    // A key set to JSON null is treated like a missing one.
    if (it == route.end() || it->is_null()) return LuaRgsHelper::PutNil();
    // Strings are returned without their JSON quotes; other values come back as JSON text, so the
    // number 5 arrives as the text 5.
    return LuaRgsHelper::Put(it->is_string() ? it->get_ref<const std::string&>() : it->dump());
}

}  // namespace quillon
