#include "puzzle/board/CloudBubbleHandler.h"

#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"

namespace quillon {

CloudBubbleHandler* CloudBubbleHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<CloudBubbleHandler>(parent, kTemplate);
}

void CloudBubbleHandler::Awake() {
    mTransformCache = transform();
    mCloudSprite = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
}

void CloudBubbleHandler::SetSprite(const BubbleData::Bubble& bubbleInfo) {
    toolkit::Sprite* cloud = mCloudSprite.get();
    if (!cloud) return;
    cloud->set_spriteName(BubbleSprite::GetUri(bubbleInfo.t));
    cloud->MakePixelPerfect();
    OrlUIPrefs::SetSpriteObvious(cloud, true);
}

void CloudBubbleHandler::Play() { PlaceholderLog::Add(this, "Play"); }

}  // namespace quillon
