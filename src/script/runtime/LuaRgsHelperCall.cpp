// Protected calls into scripts, the script delegates and the event-list bridge of
// LuaRgsHelper, and its argument-count check.
#include <memory>
#include <string>

#include "bridge/ScriptFunction.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

int LuaRgsHelper::luaL_argcheck(lua_State* L, int count, std::string_view usage) {
    const int n = lua_gettop(L);
    if (n != count) {
        lua_pushlstring(L, usage.data(), usage.size());
        lua_error(L);
    }
    return n;
}

// ---- Protected calls ----

int LuaRgsHelper::PCallCreate(lua_State* L, const ScriptFunctionPtr& fn) {
    // The caller keeps this height and hands it to PCall, which cuts the stack back to it; it is
    // taken before the handler goes on.
    const int top = lua_gettop(L);
    LuaToAddonMgr::PushTraceback(L);
    if (fn) {
        fn->Push(L);
    } else {
        // Nil fills the function slot, so arguments can still be pushed as usual and the call
        // fails inside lua_pcall, where PCall logs it.
        lua_pushnil(L);
    }
    return top;
}

void LuaRgsHelper::PCall(lua_State* L, int top, int args, int ret) {
    // The traceback handler lies below the function and its arguments: with 2 arguments the
    // function is at -3 and the handler at -4. After a success it stays under the results, so
    // these must be read from the stack top, not from top + 1.
    if (lua_pcall(L, args, ret, -(args + 2)) == 0) return;
    const char* msg = lua_tostring(L, -1);
    FWDebugUtil::LogError("[PCall error]{0}", msg ? msg : "Unknown Lua Error");
    lua_settop(L, top);
    // Nils stand in for the results, so a caller that reads `ret` values finds them after a
    // failure too.
    for (int i = 0; i < ret; ++i) lua_pushnil(L);
}

void LuaRgsHelper::PCall(lua_State* L, int top, int args) {
    PCall(L, top, args, 0);
    lua_settop(L, top);
}

void LuaRgsHelper::VCall(const ScriptFunctionPtr& fn) {
    if (!fn) return;
    lua_State* L = fn->RefL();
    const int top = L ? lua_gettop(L) : 0;
    fn->PCall(0);  // throws bridge::LuaException on a script error, the stack put back
    lua_settop(L, top);
}

// ---- Event lists ----

const engine::Type& LuaRgsHelper::LuaEventDelegate::StaticType() {
    static const engine::Type type("LuaRgsHelper", "LuaEventDelegate", nullptr);
    return type;
}

LuaRgsHelper::LuaEventDelegate::LuaEventDelegate(std::shared_ptr<ConvertionDelegateV<>> d)
    : luaDelegate(d ? std::move(d) : std::make_shared<ConvertionDelegateV<>>()) {
    // The entry lives in its list by shared pointer and is never copied: `this` stays valid.
    callback = [this] { luaDelegate->Invoke(); };
}

// A read adds an entry when the list has none, even if no function is ever assigned.
std::shared_ptr<LuaRgsHelper::LuaEventDelegate> LuaRgsHelper::EventDelegate_Get(toolkit::EventList& list) {
    for (const toolkit::EventList::Entry& entry : list) {
        if (auto found = std::dynamic_pointer_cast<LuaEventDelegate>(entry)) return found;
    }
    auto made = std::make_shared<LuaEventDelegate>(std::make_shared<ConvertionDelegateV<>>());
    list.Add(made);
    return made;
}

void LuaRgsHelper::EventDelegate_Put(toolkit::EventList& list) {
    Put<std::shared_ptr<LuaEventDelegate>>(EventDelegate_Get(list));
}

void LuaRgsHelper::EventDelegate_Set(toolkit::EventList& list) {
    ScriptFunctionPtr fn = Get<ScriptFunctionPtr>(3);
    if (fn) {
        // Swapping the function inside the existing entry keeps its place in the list and avoids a
        // second entry.
        EventDelegate_Get(list)->luaDelegate->m_function = std::move(fn);
        return;
    }
    for (const toolkit::EventList::Entry& entry : list) {
        if (dynamic_cast<const LuaEventDelegate*>(entry.get())) {
            list.Remove(entry.get());
            // Must leave at once: the loop cannot go on over a list that has just lost its current
            // entry.
            return;
        }
    }
}

}  // namespace quillon
