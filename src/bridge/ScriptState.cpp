/*
 * Creates and closes a Lua state and supplies the callbacks that run inside it. Creation installs
 * the panic handler, the libraries, print and the native traceback; protected calls then fetch
 * their handler through PushTraceback, which prefers a script-defined one. Closing clears the
 * shared pointer value before Lua shuts down, so code running during the shutdown already sees a
 * closed state.
 */
#include "bridge/ScriptState.h"

#include <exception>
#include <string>

#include "bridge/LuaException.h"
#include "engine/Debug.h"

namespace bridge {
namespace {

// Stack depth shown before and after the elision of a long traceback.
constexpr int kTracebackHead = 12;
constexpr int kTracebackTail = 10;

// Key of the native traceback in the registry, so that pushing it allocates nothing.
char gNativeTracebackKey;

// An error outside any protected call would end the process; hand it to C++ instead.
int Panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    throw LuaException(std::string("unprotected error in call to Lua API (") + (msg ? msg : "no message") + ")");
}

}  // namespace

ScriptState::ScriptState(lua_State* L, std::unique_ptr<ScriptAllocator> allocator)
    : mL(L), mOwner(std::this_thread::get_id()), mAllocator(std::move(allocator)) {}

ScriptState::~ScriptState() { Close(); }

std::shared_ptr<ScriptState> ScriptState::Create() {
    auto allocator = std::make_unique<ScriptAllocator>();
    // Lua keeps this raw allocator pointer. It stays valid when the unique_ptr moves into the
    // state object, as the allocator itself does not move.
    lua_State* L = lua_newstate(ScriptAllocator::Alloc, allocator.get());
    if (!L) throw LuaException("cannot create a script state");
    // From here the object owns the Lua state, so an exception during the remaining set-up closes
    // it through the destructor.
    std::shared_ptr<ScriptState> state(new ScriptState(L, std::move(allocator)));
    lua_atpanic(L, Panic);
    luaL_openlibs(L);
    lua_register(L, "print", Print);
    lua_pushlightuserdata(L, &gNativeTracebackKey);
    lua_pushcfunction(L, Traceback);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return state;
}

void ScriptState::Close() {
    // The exchange lets one call alone obtain the pointer; a repeated Close, such as the
    // destructor's, gets null and skips lua_close.
    lua_State* L = mL.exchange(nullptr, std::memory_order_acq_rel);
    if (L) lua_close(L);
    mTracebackRef = LUA_NOREF;
}

void ScriptState::PushTraceback(lua_State* L) {
    if (!lua_checkstack(L, 2)) throw LuaException("stack overflow");
    if (mTracebackRef != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, mTracebackRef);
        return;
    }
    // Raw read: a strict-globals metatable must not turn a missing handler into an error.
    lua_pushliteral(L, "traceback");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_isfunction(L, -1)) {
        // luaL_ref pops the value it stores, so a copy is stored and the original remains as the
        // handler. Later changes to the global have no effect, since the reference is used from
        // then on.
        lua_pushvalue(L, -1);
        mTracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
        return;
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, &gNativeTracebackKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

int ScriptState::Traceback(lua_State* L) {
    if (lua_gettop(L) == 0) {
        lua_pushliteral(L, "");
    } else if (!lua_isstring(L, 1)) {
        lua_settop(L, 1);
        return 1;
    } else {
        lua_settop(L, 1);
        lua_pushliteral(L, "\n");
    }
    lua_pushliteral(L, "stack traceback:");
    lua_Debug ar;
    // Level 0 is this handler itself, so the trace starts with its caller.
    int level = 1;
    bool head = true;
    while (lua_getstack(L, level++, &ar)) {
        // The level has already moved past the frame just read. With frames 1 to 30, frames 1 to
        // 11 are printed, frame 12 enters this branch, and the skip ends at 21, so 21 to 30 follow
        // the dots. With 22 frames or fewer, the step back prints frame 12 and nothing is left
        // out.
        if (level > kTracebackHead && head) {
            if (!lua_getstack(L, level + kTracebackTail, &ar)) {
                level--;
            } else {
                lua_pushliteral(L, "\n\t...");
                while (lua_getstack(L, level + kTracebackTail, &ar)) level++;
            }
            head = false;
            continue;
        }
        lua_pushliteral(L, "\n\t");
        lua_getinfo(L, "Snl", &ar);
        lua_pushfstring(L, "%s:", ar.short_src);
        if (ar.currentline > 0) lua_pushfstring(L, "%d:", ar.currentline);
        if (*ar.namewhat != '\0') {
            lua_pushfstring(L, " in function '%s'", ar.name);
        } else if (*ar.what == 'm') {
            lua_pushliteral(L, " main chunk");
        } else if (*ar.what == 'C' || *ar.what == 't') {
            lua_pushliteral(L, " ?");
        } else {
            lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
        }
        // Joining after each frame keeps a single string on the stack, however deep the trace
        // goes.
        lua_concat(L, lua_gettop(L));
    }
    lua_concat(L, lua_gettop(L));
    return 1;
}

void ScriptState::PushPrintLine(lua_State* L) {
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        // The buffer may keep pieces on the stack, so tostring and the arguments are reached by
        // absolute slots: with 2 arguments, tostring is at 3.
        lua_pushvalue(L, n + 1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) luaL_error(L, "'tostring' must return a string to 'print'");
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
}

int ScriptState::Print(lua_State* L) {
    PushPrintLine(L);
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    std::string error;
    try {
        // The view is valid during the call because the line is still on the stack, and its
        // explicit length keeps embedded zero bytes.
        engine::Debug::Log(std::string_view(text, len));
        return 0;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return RaiseCallbackError(L, "print", error);
}

int ScriptState::RaiseCallbackError(lua_State* L, std::string_view name, std::string_view what) {
    lua_pushlstring(L, name.data(), name.size());
    lua_pushliteral(L, " : exception \n");
    lua_pushlstring(L, what.data(), what.size());
    lua_concat(L, 3);
    return lua_error(L);
}

}  // namespace bridge
