#include "puzzle/board/LightningBubbleHandler.h"

#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"

namespace quillon {

LightningBubbleHandler* LightningBubbleHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<LightningBubbleHandler>(parent, kTemplate);
}

void LightningBubbleHandler::Awake() {
    mTrans = transform();
    mLightning = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mAnimSprite = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), "BBL");
    mBalloon = KindViews::PartAt<toolkit::Widget>(gameObject(), "bubble");
}

void LightningBubbleHandler::Play() { PlaceholderLog::Add(this, "Play"); }

}  // namespace quillon
