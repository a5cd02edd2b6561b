/*
 * Stands in for the pop effects: each play call ends in Hold, which logs the call and starts the
 * countdown that returns the object to its pool. The Create functions differ only in the handler
 * type and template they spawn.
 */
#include "puzzle/board/PlaceholderBursts.h"

#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"

namespace quillon {

void PlaceholderBurst::Hold(std::string_view name, int32_t arg) {
    PlaceholderLog::Add(this, name, arg);
    // The earlier countdown is dropped first, so a burst played again gets a full second from the
    // latest call.
    StopCoroutine("CoRecycle");
    StartCoroutine("CoRecycle", CoRecycle());
}

engine::Routine PlaceholderBurst::CoRecycle() {
    co_yield CoroutineTool::waitForSeconds_1;
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

MatchAnimationHandler* MatchAnimationHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<MatchAnimationHandler>(parent, kTemplate);
}

void MatchAnimationHandler::Play(int32_t color) {
    if (color < 0 || color >= kColorCount) {
        // The flag is shared by all instances, so the warning appears once per run, whichever
        // burst meets it.
        static bool logged = false;
        if (!logged) {
            logged = true;
            FWDebugUtil::LogWarning("[MatchAnimationHandler] colour {0} plays colour 7", color);
        }
        // Both -1 and 9 become 7 here, and the log records that 7, not the colour asked for.
        color = kColorCount - 1;
    }
    Hold("Play", color);
}

BurningSmallHandler* BurningSmallHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<BurningSmallHandler>(parent, kTemplate);
}

CopyCrackerHandler* CopyCrackerHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<CopyCrackerHandler>(parent, kTemplate);
}

ClearAnimationHandler* ClearAnimationHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<ClearAnimationHandler>(parent, kTemplate);
}

ColorBottleCrashHandler* ColorBottleCrashHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<ColorBottleCrashHandler>(parent, kTemplate);
}

ColorMineCrashHandler* ColorMineCrashHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<ColorMineCrashHandler>(parent, kTemplate);
}

void ColorMineCrashHandler::Play(const engine::Vector3& from, float speed) {
    mFrom = from;
    // The log takes whole numbers, so the fraction is cut off: a speed of 2.9 is recorded as 2.
    Hold("Play", static_cast<int32_t>(speed));
}

}  // namespace quillon
