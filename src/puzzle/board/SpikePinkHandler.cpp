#include "puzzle/board/SpikePinkHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

SpikePinkHandler* SpikePinkHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<SpikePinkHandler>(parent, kTemplate);
}

void SpikePinkHandler::Awake() {
    mTrans = transform();
    mSpike = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
}

void SpikePinkHandler::SetSprite(std::string_view file) { KindViews::SetNaturalSprite(mSpike.get(), file); }

void SpikePinkHandler::SetSpriteDepth(int32_t value) {
    if (toolkit::Sprite* spike = mSpike.get()) spike->set_depth(value);
}

}  // namespace quillon
