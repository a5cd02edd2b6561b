#include "script/runtime/GlobalTimer.h"

#include <utility>

#include "app/FWDebugUtil.h"
#include "app/TinyPerf.h"
#include "bridge/ScriptFunction.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {

GlobalTimer::GlobalTimer() {
    instance = this;
    timerUpdaters.reserve(kTimersCapacity);
}

void GlobalTimer::CreateTimer(ScriptFunctionPtr fn, std::string_view name, TimerType type) {
    timerUpdaters.push_back(LuaRgsTimer{type, timerTickerSeed + 1, std::string(name), std::move(fn)});
    ++timerTickerSeed;
}

void GlobalTimer::Unload() {
    GlobalTimer* timer = instance.get();
    if (!timer) return;
    // Dropped handles free their references (release list), so nothing stays in the registry.
    timer->timerUpdaters.clear();
    timer->unloaded = true;
}

void GlobalTimer::Post(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(queueLock);
    queue.push_back(std::move(action));
}

void GlobalTimer::Update() {
    if (unloaded) return;
    ++tickUpdate;
    if (!LuaToAddonMgr::mScriptMgr) return;
    LuaToAddonMgr::mScriptMgr->Update();
    RunTimers(TimerType::Frame);
    DrainQueue();
}

void GlobalTimer::LateUpdate() {
    if (unloaded) return;
    ++tickLateUpdate;
    if (!LuaToAddonMgr::mScriptMgr) return;
    RunTimers(TimerType::Late);
    StepCollector();
}

void GlobalTimer::FixedUpdate() {
    if (unloaded) return;
    ++tickFixedUpdate;
    if (LuaToAddonMgr::mScriptMgr) RunTimers(TimerType::Fixed);
}

void GlobalTimer::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void GlobalTimer::RunTimers(TimerType type) {
    // Newest first, over the timers present when the walk starts; a timer made during the
    // walk first runs at the next step, a finished one goes at once.
    for (size_t i = timerUpdaters.size(); i-- > 0;) {
        if (i >= timerUpdaters.size() || timerUpdaters[i].type != type) continue;
        // A copy: the call may add timers and move the list.
        ScriptFunctionPtr fn = timerUpdaters[i].update;
        if (LuaRgsHelper::RCall<bool>(fn)) continue;
        if (i < timerUpdaters.size() && timerUpdaters[i].update == fn) {
            timerUpdaters.erase(timerUpdaters.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (fn) fn->Dispose();
    }
}

void GlobalTimer::StepCollector() {
    int& pushes = LuaToAddonMgr::Weak::TypeInfo_Weak::weakPush;
    if (pushes <= luaGCTrigger) return;
    lua_State* L = LuaToAddonMgr::mScriptMgr->L();
    if (!L) return;
    if (!luaGCLogEnable) {
        if (lua_gc(L, LUA_GCSTEP, luaGCStep) != 0) pushes = 0;
        return;
    }
    const size_t before = LuaToAddonMgr::mTranslator ? LuaToAddonMgr::mTranslator->Count() : 0;
    bool finished = false;
    {
        Zuzud::TinyPerf perf("Weak force GC", true);
        finished = lua_gc(L, LUA_GCSTEP, luaGCStep) != 0;
    }
    if (finished) pushes = 0;
    const size_t after = LuaToAddonMgr::mTranslator ? LuaToAddonMgr::mTranslator->Count() : 0;
    const long long removed = static_cast<long long>(before) - static_cast<long long>(after);
    FWDebugUtil::LogNote("Weak force GC diff : {0}/{1}", removed, after);
}

void GlobalTimer::DrainQueue() {
    // Actions run outside the lock, so one may post another, which runs in this drain.
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            if (queue.empty()) return;
            action = std::move(queue.front());
            queue.pop_front();
        }
        if (action) action();
    }
}

}  // namespace quillon
