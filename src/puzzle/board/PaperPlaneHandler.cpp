/*
 * Spawns the plane's view and caches its child sprites on waking; SetSprite draws on the balloon
 * that Awake looked up, so it has a target only after that.
 */
#include "puzzle/board/PaperPlaneHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

PaperPlaneHandler* PaperPlaneHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<PaperPlaneHandler>(parent, kTemplate);
}

void PaperPlaneHandler::Awake() {
    mTransformCache = transform();
    mItem = KindViews::PartAt<toolkit::Sprite>(gameObject(), "key");
    mBalloon = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
}

void PaperPlaneHandler::SetSprite(std::string_view name) { KindViews::SetNaturalSprite(mBalloon.get(), name); }

}  // namespace quillon
