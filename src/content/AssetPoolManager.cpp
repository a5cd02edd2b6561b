#include "content/AssetPoolManager.h"

namespace quillon {

void AssetPoolManager::Init() {}
void AssetPoolManager::Clear() {}

}  // namespace quillon
