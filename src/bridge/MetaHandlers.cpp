/*
 * Resolves script reads, writes and class calls by searching metatables with raw reads, so that a
 * search never triggers another metamethod. Index, NewIndex and Call share FindInChain and differ
 * in what they do with the value it leaves on the stack. Register should run before
 * InstallIndexHandlers if metatables are to take their handlers from the registry.
 */
#include "bridge/MetaHandlers.h"

namespace bridge {
namespace {

// Only its address matters, as a key no other object shares.
char gTag;

void PushHandler(lua_State* L, const char* name, lua_CFunction fallback) {
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    // Used when the registry holds no function under this name.
    lua_pushcfunction(L, fallback);
}

}  // namespace

bool MetaHandlers::FindInChain(lua_State* L, int object, int key) {
    // Made absolute because the pushes below would shift a relative index: -1 with three values on
    // the stack becomes 3. Pseudo-indices stay as they are.
    object = object > 0 || object <= LUA_REGISTRYINDEX ? object : lua_gettop(L) + object + 1;
    key = key > 0 || key <= LUA_REGISTRYINDEX ? key : lua_gettop(L) + key + 1;
    if (!lua_getmetatable(L, object)) return false;
    for (int depth = 0; depth < kMaxChain; ++depth) {
        lua_pushvalue(L, key);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            lua_remove(L, -2);
            return true;
        }
        lua_pop(L, 1);
        // The next link is the metatable of the metatable itself.
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

int MetaHandlers::Index(lua_State* L) {
    lua_settop(L, 2);
    if (!FindInChain(L, 1, 2)) {
        lua_pushnil(L);
        return 1;
    }
    if (!lua_istable(L, -1)) return 1;
    lua_rawgeti(L, -1, 1);
    if (!lua_isfunction(L, -1)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

int MetaHandlers::NewIndex(lua_State* L) {
    lua_settop(L, 3);
    if (FindInChain(L, 1, 2)) {
        if (!lua_istable(L, -1)) return 0;
        lua_rawgeti(L, -1, 2);
        if (!lua_isfunction(L, -1)) return 0;
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 0);
        return 0;
    }
    if (lua_istable(L, 1)) {
        lua_settop(L, 3);
        // A raw write, since an ordinary one would call this handler again.
        lua_rawset(L, 1);
    }
    return 0;
}

int MetaHandlers::Call(lua_State* L) {
    const int n = lua_gettop(L);
    lua_pushliteral(L, "New");
    if (!FindInChain(L, 1, n + 1) || !lua_isfunction(L, -1)) {
        return luaL_error(L, "attempt to call a class table without a 'New' function");
    }
    // The function takes the class table's slot and the cut to n drops the key, leaving function
    // and arguments in call order.
    lua_replace(L, 1);
    lua_settop(L, n);
    lua_call(L, n - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void MetaHandlers::InstallIndexHandlers(lua_State* L, int metatable) {
    // The key and handler pushed below would shift a relative index.
    if (metatable < 0 && metatable > LUA_REGISTRYINDEX) metatable = lua_gettop(L) + metatable + 1;
    lua_pushliteral(L, "__index");
    PushHandler(L, kIndexName, Index);
    lua_rawset(L, metatable);
    lua_pushliteral(L, "__newindex");
    PushHandler(L, kNewIndexName, NewIndex);
    lua_rawset(L, metatable);
}

void MetaHandlers::PushTag(lua_State* L) { lua_pushlightuserdata(L, &gTag); }

void MetaHandlers::Register(lua_State* L) {
    lua_pushcfunction(L, Index);
    lua_setfield(L, LUA_REGISTRYINDEX, kIndexName);
    lua_pushcfunction(L, NewIndex);
    lua_setfield(L, LUA_REGISTRYINDEX, kNewIndexName);
    lua_pushcfunction(L, Call);
    lua_setfield(L, LUA_REGISTRYINDEX, kCallName);
}

}  // namespace bridge
