/*
 * Keeps script functions under a key made from a command type and a command, and calls the
 * matching one when such a message is invoked. Each map entry owns a registry reference together
 * with the Lua state it was made in, so erasing an entry releases the function. Status messages
 * take another path: they are turned into event names and sent to the UI through OrlUI2DParent.
 */
#include "script/runtime/qv_callback2.h"

#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {

void qv_callback2::LuaFunc::Ref(int index) {
    Unref();
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L) return;
    // luaL_ref pops what it stores, so a copy is pushed and the caller's stack stays as it was.
    // Keeping the state beside the reference lets Unref release it in the state that issued it.
    lua_pushvalue(L, index);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    mState = LuaToAddonMgr::mBaseState;
}

void qv_callback2::LuaFunc::Unref() {
    if (m_ref >= 0 && mState) {
        // With no Lua state left there is no registry to release from, so only the fields are
        // reset.
        if (lua_State* L = mState->L()) luaL_unref(L, LUA_REGISTRYINDEX, m_ref);
    }
    m_ref = -2;
    mState.reset();
}

void qv_callback2::LuaFunc::Call(int cmdType, int cmd, int param, std::span<const uint8_t> data) const {
    lua_State* L = LuaToAddonMgr::m_L;
    if (m_ref < 0 || !L || !mState || !mState->L()) return;
    // The traceback handler goes below the function and its arguments, so it has to be pushed
    // first.
    mState->PushTraceback(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    lua_pushinteger(L, cmdType);
    lua_pushinteger(L, cmd);
    lua_pushinteger(L, param);
    // A message without data reaches the script as nil, not as an empty string. Other data is
    // pushed with its length, so zero bytes inside it survive.
    if (data.empty()) {
        lua_pushnil(L);
    } else {
        lua_pushlstring(L, reinterpret_cast<const char*>(data.data()), data.size());
    }
    LuaToAddonMgr::CallFunction(4, 0);
}

qv_callback2::qv_callback2() { callBackMapLua.reserve(kCapacity); }

// The type fills the upper 16 bits and the command the lower: type 2 with command 5 gives 0x20005,
// or 131077. Keys stay distinct as long as both values fit in 16 bits.
int qv_callback2::MakeEventName(int cmdType, int cmd) {
    // Unsigned: a large or negative command type shifts without overflow.
    return static_cast<int>(static_cast<uint32_t>(cmd) | (static_cast<uint32_t>(cmdType) << 16));
}

void qv_callback2::SetOnCallBack(int cmdType, int cmd, int index, std::string_view name) {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L) return;
    if (!lua_isfunction(L, index)) LuaRgsHelper::RgsError(false, "qv_callback : bad callback function type");
    if (name.empty()) LuaRgsHelper::RgsError(false, "qv_callback : bad callback function name");
    const int key = MakeEventName(cmdType, cmd);
    if (const auto it = callBackMapLua.find(key); it != callBackMapLua.end()) {
        // Registering again under the same name swaps in the new function; under another name the
        // first registration stays and the call changes nothing.
        if (it->second->m_name == name) it->second->Ref(index);
        return;
    }
    auto entry = std::make_unique<LuaFunc>(std::string(name));
    entry->Ref(index);
    callBackMapLua.emplace(key, std::move(entry));
}

void qv_callback2::RemoveCallBack(int cmdType, int cmd, int index, std::string_view name) {
    const auto it = callBackMapLua.find(MakeEventName(cmdType, cmd));
    // Only the name that registered a callback can remove it, so one script module cannot drop the
    // entry of another by using its command numbers.
    if (it == callBackMapLua.end() || it->second->m_name != name) return;
    callBackMapLua.erase(it);  // the entry releases its reference
}

void qv_callback2::InvokeCallBack(int cmdType, int cmd, int param, std::span<const uint8_t> data) const {
    const auto it = callBackMapLua.find(MakeEventName(cmdType, cmd));
    if (it != callBackMapLua.end()) it->second->Call(cmdType, cmd, param, data);
}

void qv_callback2::ClearLuaCallback() {
    if (!LuaToAddonMgr::m_L) return;
    callBackMapLua.clear();
}

void qv_callback2::Dispose() { ClearLuaCallback(); }

void qv_callback2::Dispose(bool disposing) { ClearLuaCallback(); }

const char* qv_callback2::StatusEventName(int msg) {
    struct Named {
        STATUS status;
        const char* name;
    };
    static constexpr Named kRaised[] = {
        {STATUS::STATUS_GATE_CON_ING, "STATUS_GATE_CON_ING"},
        {STATUS::STATUS_GATE_CON_OK, "STATUS_GATE_CON_OK"},
        {STATUS::STATUS_GATE_CON_FAILED, "STATUS_GATE_CON_FAILED"},
        {STATUS::STATUS_GATE_DROPPED, "STATUS_GATE_DROPPED"},
        {STATUS::STATUS_HOME_CON_ING, "STATUS_HOME_CON_ING"},
        {STATUS::STATUS_HOME_CON_OK, "STATUS_HOME_CON_OK"},
        {STATUS::STATUS_HOME_CON_FAILED, "STATUS_HOME_CON_FAILED"},
        {STATUS::STATUS_HOME_DROPPED, "STATUS_HOME_DROPPED"},
        {STATUS::STATUS_ROOM_WORKING, "STATUS_ROOM_WORKING"},
        {STATUS::STATUS_ROOM_FAILED, "STATUS_ROOM_FAILED"},
        {STATUS::STATUS_ROOM_DROPPED, "STATUS_ROOM_DROPPED"},
    };
    // A status outside this list gives null, which InvokeSignalS takes to mean that no event is
    // raised.
    for (const Named& n : kRaised) {
        if (static_cast<int>(n.status) == msg) return n.name;
    }
    return nullptr;
}

void qv_callback2::InvokeSignalS(int msg, std::string_view data) {
    if (const char* name = StatusEventName(msg)) OrlUI2DParent::CallOnEvent(name);
}

}  // namespace quillon
