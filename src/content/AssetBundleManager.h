// Content load API by logical name. For now only the two queries that frame
// routines read exist; the load operations join as the content pipeline lands.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Object.h"

namespace quillon {

class AssetBundleManager {
public:
    // An unload of unreferenced assets is posted and not yet done.
    static bool UnloadUnusedAssetsPosted() { return mPostUnloadUnusedAssets; }
    // Synchronous load by logical name; null when the content is missing.
    static engine::Object* Load(std::string_view name);
    // The number of active load requests.
    static int32_t RequestCount();

    static inline bool mPostUnloadUnusedAssets = false;
};

}  // namespace quillon
