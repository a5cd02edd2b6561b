#include "puzzle/board/CopyBubbleHandler.h"

#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"

namespace quillon {

CopyBubbleHandler* CopyBubbleHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<CopyBubbleHandler>(parent, kTemplate);
}

void CopyBubbleHandler::Awake() {
    mTrans = transform();
    mBalloon = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mShine = KindViews::PartAt<toolkit::Sprite>(gameObject(), "SHINE");
    mShineCtrl = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), "SHINE");
}

void CopyBubbleHandler::Play() { PlaceholderLog::Add(this, "Play"); }

}  // namespace quillon
