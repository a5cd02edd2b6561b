// A per-object script table (scripts fetch it with "_Internal_GetTimerQueue"): element 1
// is the object's destroy handler, called with the table when the object goes, unless
// the application is exiting or the script host was unloaded.
#pragma once

#include "engine/Behaviour.h"
#include "script/runtime/TypeOf.h"

namespace quillon {

class LuaTimerQueue : public engine::Behaviour {
    ENGINE_TYPE(LuaTimerQueue, engine::Behaviour, "")
public:
    // Made with a new empty table on the host's current state.
    LuaTimerQueue();

    LuaRgsTableXPtr table;  // null once destroyed

    // Runs the handler of `table` and lets the table go; the field is cleared first.
    static void DestroyData(LuaRgsTableXPtr& table);

protected:
    void OnDestroy() override;
};

}  // namespace quillon
