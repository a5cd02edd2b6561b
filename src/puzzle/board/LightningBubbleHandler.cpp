/*
 * Spawns the view of a lightning bubble from the pool, looks up its parts in Awake and replays its
 * animation on request.
 */
#include "puzzle/board/LightningBubbleHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

LightningBubbleHandler* LightningBubbleHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<LightningBubbleHandler>(parent, kTemplate);
}

// A part that the template lacks leaves its reference empty, which is why Play tests the animation
// first.
void LightningBubbleHandler::Awake() {
    mTrans = transform();
    mLightning = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mAnimSprite = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), "BBL");
    mBalloon = KindViews::PartAt<toolkit::Widget>(gameObject(), "bubble");
}

void LightningBubbleHandler::Play() {
    toolkit::SpriteAnimation* anim = mAnimSprite.get();
    if (!anim) return;
    anim->ResetToBeginning();
    anim->Play();
}

}  // namespace quillon
