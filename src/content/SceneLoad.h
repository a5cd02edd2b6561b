// Scene loading; only the asset-safety test that the pools ask is kept here.
#pragma once

namespace quillon {

class SceneLoad {
public:
    // True while a scene loads or an unload of unused assets is posted.
    static bool IsAssetUnsafe();
    static inline bool mIsLoading = false;
};

}  // namespace quillon
