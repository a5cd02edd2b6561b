#include "content/AssetBundleManager.h"

#include "content/Request.h"

namespace quillon {

int32_t AssetBundleManager::RequestCount() { return 0; }

engine::Object* AssetBundleManager::Load(std::string_view) { return nullptr; }

// No catalogue to build yet.
void AssetBundleManager::Init() {}

// Without loader threads every load stays in flight until something finishes it.
Request* AssetBundleManager::LoadAsync(std::string_view file, const engine::Type&) { return PendingRequest::New(file); }

}  // namespace quillon
