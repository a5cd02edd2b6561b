// The global timer component on the root object: drives the script runtime from the
// engine's frame loop. Every frame it runs the bridge's frame step (release of queued
// script references), the scripts' frame timers and the posted actions; after every
// frame the late timers and, while engine-object handles pile up, one incremental step
// of the script collector; every fixed step the fixed timers. A timer is a script
// function called without arguments that stays while it answers true.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "script/runtime/TypeOf.h"

namespace quillon {

class GlobalTimer : public engine::Behaviour {
    ENGINE_TYPE(GlobalTimer, engine::Behaviour, "")
public:
    enum class TimerType : int { Frame = 0, Late = 1, Fixed = 2 };

    struct LuaRgsTimer {
        TimerType type = TimerType::Frame;
        int id = 0;  // from 1 up, never reused
        std::string name;
        ScriptFunctionPtr update;
    };

    static constexpr size_t kTimersCapacity = 8;
    static constexpr int kDefaultGCTrigger = 1000;
    static constexpr int kDefaultGCStep = 64;
    static constexpr int kMinGCTrigger = 100;
    static constexpr int kMaxGCTrigger = 10000;
    static constexpr int kMinGCStep = 2;
    static constexpr int kMaxGCStep = 4096;

    GlobalTimer();

    // The component; null once it is destroyed.
    static inline engine::Ref<GlobalTimer> instance;

    std::vector<LuaRgsTimer> timerUpdaters;  // creation order
    int timerTickerSeed = 0;                 // last id given
    int tickUpdate = 0;
    int tickLateUpdate = 0;
    int tickFixedUpdate = 0;
    // Stepping starts once more engine-object handles than this were pushed since the
    // last finished collection cycle; each step has this size.
    int luaGCTrigger = kDefaultGCTrigger;
    int luaGCStep = kDefaultGCStep;
    bool unloaded = false;
    bool luaGCLogEnable = false;

    // Appends a timer; its id is the next one.
    void CreateTimer(ScriptFunctionPtr fn, std::string_view name, TimerType type);
    // Stops the component for good: no timers (their handles are let go), no steps.
    static void Unload();

    // Queues an action for the next frame step, from any thread.
    static void Post(std::function<void()> action);

protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void RunTimers(TimerType type);
    void StepCollector();
    static void DrainQueue();

    static inline std::mutex queueLock;
    static inline std::deque<std::function<void()>> queue;
};

}  // namespace quillon
