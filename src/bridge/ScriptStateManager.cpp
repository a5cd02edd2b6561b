#include "bridge/ScriptStateManager.h"

#include <atomic>
#include <exception>
#include <string>
#include <utility>

#include "bridge/LuaException.h"
#include "bridge/MetaHandlers.h"

// The Debian headers of lua-cjson and LuaSocket do not declare C linkage.
extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

namespace bridge {
namespace {

ScriptStateManager::LoaderHook& LoaderSlot() {
    static ScriptStateManager::LoaderHook hook;
    return hook;
}

std::atomic<ScriptStateManager::FrameStep> gFrameStep{nullptr};
std::atomic<ScriptStateManager::Watchdog> gWatchdog{nullptr};
int gWatchdogErrors = 0;  // main thread only

// Often enough to end an endless loop within a fraction of a millisecond, rarely enough
// to cost nothing measurable.
constexpr int kWatchdogInstructions = 10000;
constexpr const char* kMainThreadKey = "bridge.mainthread";

// The count hook; threads made from the state inherit it.
void WatchdogHook(lua_State* L, lua_Debug*) {
    const ScriptStateManager::Watchdog watchdog = gWatchdog.load(std::memory_order_relaxed);
    const char* why = watchdog ? watchdog() : nullptr;
    if (!why) return;
    if (gWatchdogErrors++ > 0) {
        // A script caught the error and went on: from now on every instruction raises it,
        // here and in threads the main state makes, so that no loop of protected calls
        // outlives the limit. An error handler written in Lua then fails as well.
        lua_getfield(L, LUA_REGISTRYINDEX, kMainThreadKey);
        if (lua_State* main = lua_tothread(L, -1)) lua_sethook(main, WatchdogHook, LUA_MASKCOUNT, 1);
        lua_pop(L, 1);
        lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, 1);
    }
    luaL_error(L, "%s", why);
}

// Opens a library function as package.loaded[name].
void OpenLoaded(lua_State* L, lua_CFunction open, const char* name) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

// Everything that may raise while the state is set up, run under lua_cpcall.
int SetUp(lua_State* L) {
    ScriptStateManager::OpenJson(L);
    OpenLoaded(L, luaopen_socket_core, "socket.core");

    // package.loaders: the hook's loader goes first, the standard ones move up by one.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    if (!lua_istable(L, -1)) return luaL_error(L, "package.loaders is missing");
    for (int i = static_cast<int>(lua_objlen(L, -1)); i >= 1; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, ScriptStateManager::Loader);
    lua_rawseti(L, -2, 1);
    lua_pop(L, 2);

    MetaHandlers::Register(L);
    return 0;
}

std::string TakeError(lua_State* L, int top) {
    const char* msg = lua_tostring(L, -1);
    std::string text = msg ? msg : "Unknown Lua Error";
    lua_settop(L, top);
    return text;
}

std::string ChunkName(std::string_view name) {
    std::string chunk;
    chunk.reserve(name.size() + 1);
    chunk += '@';
    chunk += name;
    return chunk;
}

}  // namespace

ScriptStateManager::ScriptStateManager() : mState(ScriptState::Create()) {
    lua_State* L = mState->L();
    if (lua_cpcall(L, SetUp, nullptr) != 0) throw LuaException(TakeError(L, 0));
    mRegistry = std::make_unique<ScriptObjectRegistry>(mState);
    ScriptObjectRegistry::PushMetatable(L, kArrayMetatable);
    lua_pop(L, 1);
    if (gWatchdog.load(std::memory_order_acquire)) {
        lua_pushthread(L);
        lua_setfield(L, LUA_REGISTRYINDEX, kMainThreadKey);
        lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, kWatchdogInstructions);
    }
}

ScriptStateManager::~ScriptStateManager() {
    // Collection of the remaining handles needs the registry, so the state goes first.
    mState->Close();
    mRegistry.reset();
}

void ScriptStateManager::OpenJson(lua_State* L) {
    OpenLoaded(L, luaopen_cjson, "cjson");
    OpenLoaded(L, luaopen_cjson_safe, "cjson.safe");
}

void ScriptStateManager::Watch(lua_State* L) {
    if (gWatchdog.load(std::memory_order_acquire)) lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, kWatchdogInstructions);
}

void ScriptStateManager::SetLoader(LoaderHook hook) { LoaderSlot() = std::move(hook); }

std::optional<std::vector<uint8_t>> ScriptStateManager::ReadFile(std::string_view name) {
    const LoaderHook& hook = LoaderSlot();
    if (!hook) return std::nullopt;
    return hook(name);
}

void ScriptStateManager::LoadScript(lua_State* L, std::string_view name, int top) {
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = ReadFile(name);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    if (!bytes) {
        lua_settop(L, top);
        throw LuaException("cannot open " + std::string(name));
    }
    const std::string chunk = ChunkName(name);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunk.c_str()) != 0) {
        throw LuaException(TakeError(L, top));
    }
}

void ScriptStateManager::DoFile(std::string_view name) {
    lua_State* L = mState->L();
    const int top = lua_gettop(L);
    mState->PushTraceback(L);
    LoadScript(L, name, top);
    if (lua_pcall(L, 0, 0, top + 1) != 0) throw LuaException(TakeError(L, top));
    lua_settop(L, top);
}

void ScriptStateManager::Start() {
    DoFile("System.Global");
    DoFile("System.Main");
    lua_State* L = mState->L();
    const int top = lua_gettop(L);
    mState->PushTraceback(L);
    lua_pushliteral(L, "Main");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        throw LuaException("the global function 'Main' is missing");
    }
    if (lua_pcall(L, 0, 0, top + 1) != 0) throw LuaException(TakeError(L, top));
    lua_settop(L, top);
}

void ScriptStateManager::Update() {
    if (FrameStep step = gFrameStep.load(std::memory_order_acquire)) step();
}

void ScriptStateManager::SetFrameStep(FrameStep step) { gFrameStep.store(step, std::memory_order_release); }

void ScriptStateManager::SetWatchdog(Watchdog watchdog) {
    gWatchdogErrors = 0;
    gWatchdog.store(watchdog, std::memory_order_release);
}

int ScriptStateManager::Loader(lua_State* L) {
    size_t len = 0;
    const char* name = luaL_checklstring(L, 1, &len);
    std::optional<std::vector<uint8_t>> bytes;
    std::string error;
    bool failed = false;
    try {
        bytes = ReadFile(std::string_view(name, len));
    } catch (const std::exception& e) {
        failed = true;
        error = e.what();
    }
    if (failed) return ScriptState::RaiseCallbackError(L, "Loader", error);
    if (!bytes) {
        lua_pushfstring(L, "\n\tno script for module '%s'", name);
        return 1;
    }
    const std::string chunk = ChunkName(std::string_view(name, len));
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunk.c_str()) != 0) {
        return luaL_error(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
    }
    return 1;
}

}  // namespace bridge
