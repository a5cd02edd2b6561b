#include "app/GameAppVers.h"

namespace quillon {

bool GameAppVers::LoadConfig() { return true; }
void GameAppVers::CheckFirstRun() {}

}  // namespace quillon
