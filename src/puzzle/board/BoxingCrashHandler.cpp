#include "puzzle/board/BoxingCrashHandler.h"

#include <utility>

#include "app/CoroutineTool.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"
#include "tween/Tweens.h"

namespace quillon {

BoxingCrashHandler* BoxingCrashHandler::CreateBoxingShock(engine::GameObject* parent) {
    return KindViews::Spawn<BoxingCrashHandler>(parent, kBoxingTemplate);
}

BoxingCrashHandler* BoxingCrashHandler::CreateStunShock(engine::GameObject* parent) {
    return KindViews::Spawn<BoxingCrashHandler>(parent, kStunTemplate);
}

void BoxingCrashHandler::PlayBoxingShock(const engine::Vector3& from, const engine::Vector3& to,
                                         tween::Callback onComplete) {
    PlaceholderLog::Add(this, "PlayBoxingShock");
    engine::Transform* t = transform();
    tween::Tweens::Kill(t);
    t->set_position(from);
    tween::Tween flight = tween::Tweens::Move(t, to, kPunchTime);
    if (onComplete) flight.OnComplete(std::move(onComplete));
    StopCoroutine("CoRecycle");
    StartCoroutine("CoRecycle", CoRecycle());
}

void BoxingCrashHandler::PlayStunShock() { PlaceholderLog::Add(this, "PlayStunShock"); }

engine::Routine BoxingCrashHandler::CoRecycle() {
    co_yield CoroutineTool::waitForSeconds_1;
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

}  // namespace quillon
