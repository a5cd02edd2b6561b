/*
 * Spawns the small fire from its own template; playing it uses the inherited PlayFire.
 */
#include "puzzle/board/BurningSmallHandler.h"

#include "puzzle/board/KindViews.h"

namespace quillon {

BurningSmallHandler* BurningSmallHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<BurningSmallHandler>(parent, kTemplate);
}

}  // namespace quillon
