#include "content/AssetPoolManager.h"

namespace quillon {

void AssetPoolManager::Init() {}

}  // namespace quillon
