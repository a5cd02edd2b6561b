#include "puzzle/board/ItemBubbleHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

ItemBubbleHandler* ItemBubbleHandler::CreateBomb(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kBombTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateRocket(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kRocketTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateRainbow(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kRainbowTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateFireBomb(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kFireBombTemplate);
}

ItemBubbleHandler* ItemBubbleHandler::CreateFireRocket(engine::GameObject* parent) {
    return KindViews::Spawn<ItemBubbleHandler>(parent, kFireRocketTemplate);
}

void ItemBubbleHandler::Awake() {
    mTransformCache = transform();
    mItem = KindViews::PartAt<toolkit::Sprite>(gameObject(), "key");
    mBalloon = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mAnimCtrl = KindViews::PartAt<toolkit::SpriteAnimation>(gameObject(), "BBL");
}

void ItemBubbleHandler::SetSprite(std::string_view name) { KindViews::SetNaturalSprite(mBalloon.get(), name); }

}  // namespace quillon
