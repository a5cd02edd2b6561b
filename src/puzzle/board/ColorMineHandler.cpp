#include "puzzle/board/ColorMineHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

ColorMineHandler* ColorMineHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<ColorMineHandler>(parent, kTemplate);
}

void ColorMineHandler::Awake() {
    mTransformCache = transform();
    mColorMine = KindViews::PartAt<toolkit::Sprite>(gameObject(), "BBL");
    mGlow = KindViews::PartAt<toolkit::Sprite>(gameObject(), "GLOW");
}

void ColorMineHandler::SetSprite(std::string_view file) { KindViews::SetNaturalSprite(mColorMine.get(), file); }

}  // namespace quillon
