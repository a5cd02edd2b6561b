/*
 * Stores a script handler in the Lua registry and files its reference under an event id.
 */
#include "script/library/LuaToNetwork.h"

#include "script/runtime/LuaGlobalEvent.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

int LuaToNetwork::_Internal_InsertEvent(lua_State* L) {
    const int32_t id = LuaRgsHelper::Get<int32_t>(1);
    // luaL_ref takes the top value: extra arguments are cut and a missing handler becomes nil.
    lua_settop(L, 2);
    LuaGlobalEvent::Insert(id, luaL_ref(L, LUA_REGISTRYINDEX));
    return 0;
}

}  // namespace quillon
