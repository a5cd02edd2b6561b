#include "puzzle/board/IceCubeBubbleHandler.h"

#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

IceCubeBubbleHandler* IceCubeBubbleHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<IceCubeBubbleHandler>(parent, kTemplate);
}

void IceCubeBubbleHandler::Awake() {
    mTrans = transform();
    mIceCube = KindViews::PartAt<LazyTexture>(gameObject(), "BBL");
}

void IceCubeBubbleHandler::SetSprite(const BubbleData::Bubble& bubbleInfo) {
    LazyTexture* ice = mIceCube.get();
    if (!ice) return;
    ice->set_fileUri(BubbleSprite::Name(BubbleSprite::mIceCubeName, bubbleInfo.c, bubbleInfo.c));
    ice->set_aspect(toolkit::Aspect::Free);
    ice->MarkAsChanged();
}

}  // namespace quillon
