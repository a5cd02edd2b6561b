// Helpers shared by every frame-stepped routine: ready-made waits, a memo of waits
// by duration, the nested-routine runner that costs no frame at a seam, the
// exception guard for one stage, and the wait for a posted unload of assets.
#pragma once

#include <string_view>
#include <unordered_map>

#include "engine/Routine.h"

namespace quillon {

class CoroutineTool {
public:
    static engine::WaitForEndOfFrame* const waitForEndOfFrame;
    static engine::WaitForFixedUpdate* const waitForFixedUpdate;
    static engine::WaitForSeconds* const waitForSeconds_0_6;
    static engine::WaitForSeconds* const waitForSeconds_0_8;
    static engine::WaitForSeconds* const waitForSeconds_0_5;
    static engine::WaitForSeconds* const waitForSeconds_0_42;
    static engine::WaitForSeconds* const waitForSeconds_0_2;
    static engine::WaitForSeconds* const waitForSeconds_0_25;
    static engine::WaitForSeconds* const waitForSeconds_0_35;
    static engine::WaitForSeconds* const waitForSeconds_0_1;
    static engine::WaitForSeconds* const waitForSeconds_0_05;
    static engine::WaitForSeconds* const waitForSeconds_1;
    static engine::WaitForSeconds* const waitForSeconds_1_2;
    static engine::WaitForSeconds* const waitForSeconds_2;
    static engine::WaitForSeconds* const waitForSeconds_3;
    static engine::WaitForSeconds* const waitForSeconds_5;
    static engine::WaitForSeconds* const waitForSeconds_6;
    static engine::WaitForSeconds* const waitForSeconds_0_37;
    static engine::WaitForSeconds* const waitForSeconds_0_15;
    static engine::WaitForSeconds* const waitForSeconds_0_12;
    static engine::WaitForSeconds* const waitForSeconds_0_001;
    static engine::WaitForSeconds* const waitForSeconds_0_3;
    static engine::WaitForSeconds* const waitForSeconds_60;
    // Waits by exact duration; entries are never removed.
    static std::unordered_map<float, engine::WaitForSeconds*>& waitForSecondsMap();

    // A wait shared with every caller of the same duration; below 0.05 s the fixed 0.05 s wait.
    static engine::WaitForSeconds* GetWaitForSeconds(float secs);

    // Runs `fn` and every routine it (or a nested routine) yields as one chain: a
    // nested routine starts in the frame it was yielded and its parent resumes in the
    // frame it finishes. Only waits and other values reach the engine. The names label the
    // log and are kept as views: their text must outlive the routine (a literal or a
    // static constant).
    static engine::Routine BoostCoroutine(std::string_view name, engine::Routine fn);
    // Forwards `fn`'s yields and ends quietly, after one error line, when a step throws.
    static engine::Routine SafeCoroutine(std::string_view name, engine::Routine fn);
    // Ends once no unload of unused assets is posted.
    static engine::Routine WaitForUnloadUnusedAssets();

    // Steps `fn` once when set; clears it when it has finished.
    void UpdateCoroutine(engine::Routine& fn);
};

}  // namespace quillon
