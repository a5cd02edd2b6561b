// Assets for scripts by logical name: take one (the current scene's preloaded object
// first), drop a loaded one, or pin one in memory. Synchronous, main thread only.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToLoadAsset {
public:
    // "LoadAsset"(name, fn): the scene's preloaded asset of the name (taken out of the
    // preload table), else the asset loaded at once, given to fn; no asset, no call. A
    // name that is no text or number, or fn no function, is the script error "invalid
    // arguments to method: LoadAsset"; an error in fn reaches the caller.
    static int LoadAsset(lua_State* L);
    // "UnloadAsset"(name): a raw texture of a package, made from its pixels, is destroyed,
    // so that the next use makes a new one; nothing for a name that is not loaded.
    static int UnloadAsset(lua_State* L);
    // "CacheAsset"(name): holds the asset loaded from now on; the asset, or nil.
    static int CacheAsset(lua_State* L);
    // Registered nowhere: the content manager's active load requests and its count of loads.
    static int GetRequestCount(lua_State* L);
    static int GetAssetLoadCount(lua_State* L);
};

}  // namespace quillon
