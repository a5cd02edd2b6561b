/*
 * Repeats a shine at random intervals: Play starts a coroutine that draws a wait, rewinds and
 * plays the animation found in Awake, then pauses before the next draw. A template without that
 * animation simply runs through the waits.
 */
#include "puzzle/board/CopyBubbleHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "engine/Random.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

CopyBubbleHandler* CopyBubbleHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<CopyBubbleHandler>(parent, kTemplate);
}

const std::array<const engine::WaitForSeconds*, 5>& CopyBubbleHandler::ArrayYieldWait() {
    // Two seconds is listed twice and so comes up two times in five, the others once each. The
    // table is built on the first call, so the shared waits are read then and not during static
    // initialisation.
    static const std::array<const engine::WaitForSeconds*, 5> waits{
        CoroutineTool::waitForSeconds_2, CoroutineTool::waitForSeconds_5, CoroutineTool::waitForSeconds_1,
        CoroutineTool::waitForSeconds_3, CoroutineTool::waitForSeconds_2};
    return waits;
}

void CopyBubbleHandler::Awake() {
    mTrans = transform();
    mBalloon = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mShine = KindViews::PartAt<toolkit::Sprite>(gameObject(), "SHINE");
    mShineCtrl = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), "SHINE");
}

void CopyBubbleHandler::Play() { CoroutineToolX::X_StartBoostCoroutine(this, "CoStartAnimation", CoStartAnimation()); }

engine::Routine CopyBubbleHandler::CoStartAnimation() {
    // Tested once a round, before the random wait and not after it.
    while (gameObject()->activeSelf()) {
        const int32_t pick = engine::Random::Range(0, static_cast<int32_t>(ArrayYieldWait().size()));
        co_yield ArrayYieldWait()[static_cast<size_t>(pick)];
        if (toolkit::SpriteAnimation* shine = mShineCtrl.get()) {
            // Rewound first, so that each shine starts from the beginning.
            shine->ResetToBeginning();
            shine->Play();
        }
        // Added to the drawn wait, this puts 2 to 6 s between the starts of two shines.
        co_yield CoroutineTool::waitForSeconds_1;
    }
}

}  // namespace quillon
