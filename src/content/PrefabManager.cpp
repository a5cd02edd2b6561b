#include "content/PrefabManager.h"

namespace quillon {

void PrefabManager::Init() {}

}  // namespace quillon
