#include "app/GameAppLoad.h"

namespace quillon {

void GameAppLoad::StartLoad() {}

}  // namespace quillon
