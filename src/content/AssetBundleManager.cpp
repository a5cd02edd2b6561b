#include "content/AssetBundleManager.h"

namespace quillon {

int32_t AssetBundleManager::RequestCount() { return 0; }

engine::Object* AssetBundleManager::Load(std::string_view) { return nullptr; }

}  // namespace quillon
