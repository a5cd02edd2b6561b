/*
 * Draws a lightning line that grows from the mine to the bubble. The coroutine takes the handler's
 * current position as the target, moves the handler to the start and tweens it back, copying its
 * position into the line's end on each update. The handler must therefore stand at the bubble
 * before Play is called. The tween's completion returns the line, and the coroutine's own timer
 * returns the handler.
 */
#include "puzzle/board/ColorMineCrashHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/KindViews.h"
#include "tween/Tweens.h"
#include "ui/LineBBParticle.h"

namespace quillon {

ColorMineCrashHandler* ColorMineCrashHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<ColorMineCrashHandler>(parent, kTemplate);
}

engine::GameObject* ColorMineCrashHandler::CreateLightning(engine::GameObject* parent) {
    return PrefabPoolExtensions::SpawnGameObject(parent, kLightning);
}

void ColorMineCrashHandler::Play(const engine::Vector3& from, float speed) {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartAnimation", CoStartAnimation(from, speed));
}

engine::Routine ColorMineCrashHandler::CoStartAnimation(engine::Vector3 from, float speed) {
    // Without a line the head does not move either, but the wait and the handler's return below
    // still take place.
    if (engine::GameObject* go = CreateLightning(nullptr)) {
        engine::Transform* lt = go->transform();
        lt->set_position(engine::Vector3::zero());
        lt->set_localScale(engine::Vector3::one());
        go->set_name("LightningMine");
        LineBBParticle* line = go->GetComponent<LineBBParticle>();
        engine::Transform* head = transform();
        // Has to be read before the head is set to `from`, which overwrites the only record of the
        // target.
        const engine::Vector3 target = head->position();
        if (line) {
            // Both ends start at the mine, so the line has no length until the head moves.
            line->mStartPos = from;
            line->mEndPos = from;
        }
        // An earlier run still under way ends now, handing its line back, so no line is left out.
        tween::Tweens::Kill(head, true);
        head->set_position(from);
        // The tween's closures hold references and test them on each use, since the line or the
        // head may be gone before the tween ends.
        engine::Ref<LineBBParticle> lineRef(line);
        engine::Ref<engine::Transform> headRef(head);
        engine::Ref<engine::GameObject> lineObject(go);
        // Linear, so that the head keeps its speed all the way.
        tween::Tweens::Move(head, target, speed)
            .SetSpeedBased()
            .SetEase(tween::Ease::Linear)
            .OnUpdate([lineRef, headRef] {
                LineBBParticle* l = lineRef.get();
                engine::Transform* h = headRef.get();
                if (l && h) l->mEndPos = h->position();
            })
            .OnComplete([lineObject] {
                // A line that is already inactive is not given back a second time.
                if (engine::GameObject* done = lineObject.get(); done && done->activeSelf()) {
                    PrefabPoolExtensions::GreenRecycle(done);
                }
            });
    }
    // Fixed, whatever the distance: at speed 5 the head covers 3 units in this time, so a target
    // farther away is not reached by then.
    co_yield CoroutineTool::waitForSeconds_0_6;
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

}  // namespace quillon
