/*
 * One component serves three prefabs: each factory spawns its own template, and Awake then finds
 * the parts by child name. SetSprite changes the balloon, while Play drives the animation on the
 * item, so the two can be used independently.
 */
#include "puzzle/board/GoldBubbleHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

GoldBubbleHandler* GoldBubbleHandler::CreateCoin(engine::GameObject* parent) {
    return KindViews::Spawn<GoldBubbleHandler>(parent, kCoinTemplate);
}

GoldBubbleHandler* GoldBubbleHandler::CreateJuiceCup(engine::GameObject* parent) {
    return KindViews::Spawn<GoldBubbleHandler>(parent, kJuiceCupTemplate);
}

GoldBubbleHandler* GoldBubbleHandler::CreateFruitPackbox(engine::GameObject* parent) {
    return KindViews::Spawn<GoldBubbleHandler>(parent, kFruitPackboxTemplate);
}

// The "key" child carries both the item's sprite and its animation, hence the two lookups on one
// path.
void GoldBubbleHandler::Awake() {
    mTrans = transform();
    mGoldkey = KindViews::PartAt<toolkit::Sprite>(gameObject(), "key");
    mAnimSprite = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), "key");
    mBalloon = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
}

void GoldBubbleHandler::SetSprite(std::string_view name) { KindViews::SetNaturalSprite(mBalloon.get(), name); }

void GoldBubbleHandler::Play() {
    toolkit::SpriteAnimation* anim = mAnimSprite.get();
    if (!anim) return;
    anim->ResetToBeginning();
    anim->Play();
}

}  // namespace quillon
