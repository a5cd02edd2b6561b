/*
 * Pins a Lua function under a registry reference and runs it as a protected call. The call slides
 * the error handler and the pinned function beneath arguments already on the handle's stack, then
 * leaves just the results above the old base or cuts back to it and throws.
 */
#include "bridge/ScriptFunction.h"

#include <string>
#include <utility>

#include "bridge/LuaException.h"

namespace bridge {

std::unique_ptr<ScriptFunction> ScriptFunction::FromStack(std::shared_ptr<ScriptState> interpreter, lua_State* L,
                                                          int index) {
    if (!lua_isfunction(L, index)) return nullptr;
    lua_pushvalue(L, index);
    const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
    return std::make_unique<ScriptFunction>(std::move(interpreter), reference, L);
}

int ScriptFunction::PCall(int nargs) {
    lua_State* L = _RefL;
    if (_Disposed) throw LuaException("call of a released script function");
    if (!_Interpreter || !_Interpreter->IsOpen() || !L) throw LuaException("call on a closed script state");
    const int base = lua_gettop(L) - nargs;
    if (nargs < 0 || base < 0) throw LuaException("bad argument count for a script call");
    _Interpreter->PushTraceback(L);
    Push(L);
    // Handler and function go below the arguments: [handler, function, args...].
    lua_insert(L, base + 1);
    // The first insert moved the function below the arguments, this one the handler below the
    // function. With 5 values and nargs 2, base is 3 and slots 4 to 7 become handler, function,
    // argument, argument.
    lua_insert(L, base + 1);
    const int status = lua_pcall(L, nargs, LUA_MULTRET, base + 1);
    if (status != 0) {
        const char* msg = lua_tostring(L, -1);
        std::string text = msg ? msg : "Unknown Lua Error";
        lua_settop(L, base);
        throw LuaException(text);
    }
    lua_remove(L, base + 1);
    return lua_gettop(L) - base;
}

}  // namespace bridge
