/*
 * Spawns one view class from three different templates and looks up its balloon part and transform
 * in Awake, so SetSprite acts on the part found there.
 */
#include "puzzle/board/WaterBalloonHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

WaterBalloonHandler* WaterBalloonHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<WaterBalloonHandler>(parent, kTemplate);
}

WaterBalloonHandler* WaterBalloonHandler::CreateWaterBomb(engine::GameObject* parent) {
    return KindViews::Spawn<WaterBalloonHandler>(parent, kWaterBombTemplate);
}

WaterBalloonHandler* WaterBalloonHandler::CreateWaterFog(engine::GameObject* parent) {
    return KindViews::Spawn<WaterBalloonHandler>(parent, kWaterFogTemplate);
}

void WaterBalloonHandler::Awake() {
    mTrans = transform();
    mBalloon = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
}

// The null check is left to SetNaturalSprite, which receives whatever the lookup in Awake stored.
void WaterBalloonHandler::SetSprite(std::string_view name) { KindViews::SetNaturalSprite(mBalloon.get(), name); }

}  // namespace quillon
