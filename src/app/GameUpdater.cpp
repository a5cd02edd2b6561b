#include "app/GameUpdater.h"

#include "app/GameAppLoad.h"

namespace quillon {

void GameUpdater::PreloadUpdateBundle() {}
void GameUpdater::Init() { GameAppLoad::StartLoad(); }

}  // namespace quillon
