#include "content/SceneLoad.h"

#include "content/AssetBundleManager.h"

namespace quillon {

bool SceneLoad::IsAssetUnsafe() { return mIsLoading || AssetBundleManager::UnloadUnusedAssetsPosted(); }

}  // namespace quillon
