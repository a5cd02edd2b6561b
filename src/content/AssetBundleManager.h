// Content load API by logical name. For now only the two queries that frame
// routines read exist; the load operations join as the content pipeline lands.
// `Init` is the set-up entry of the content catalogue, which is not built yet.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Object.h"
#include "engine/Type.h"

namespace quillon {

class Request;

class AssetBundleManager {
public:
    // An unload of unreferenced assets is posted and not yet done.
    static bool UnloadUnusedAssetsPosted() { return mPostUnloadUnusedAssets; }
    // Synchronous load by logical name; null when the content is missing.
    static engine::Object* Load(std::string_view name);
    // The number of active load requests.
    static int32_t RequestCount();

    // Builds the content catalogue.
    static void Init();
    // Asynchronous load by logical name: a request with one reference for the caller,
    // who polls it and releases it once; null when no load could be started.
    static Request* LoadAsync(std::string_view file, const engine::Type& objType);

    static inline bool mPostUnloadUnusedAssets = false;
};

}  // namespace quillon
