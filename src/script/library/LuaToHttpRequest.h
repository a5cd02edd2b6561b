// Script class `HTTPRequest` over the HTTP client's requests.
// Its functions and properties are added here with the class it binds; for now
// it opens the class table, which gets the class's metatable once that type exists.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToHttpRequest {
public:
    // Opens the script class `HTTPRequest`.
    static void Register(lua_State* state);
};

}  // namespace quillon
