#include "puzzle/board/BurningBigHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

BurningBigHandler* BurningBigHandler::CreateBurningCat(engine::GameObject* parent) {
    return KindViews::Spawn<BurningBigHandler>(parent, kTemplate);
}

}  // namespace quillon
