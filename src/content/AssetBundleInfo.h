// One engine bundle file of the catalogue.
#pragma once

#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Object.h"

namespace quillon {

struct AssetBundleInfo {
    std::string fileUri;                      // the path given to the engine
    std::string name;                         // the file name (update folder) or the index line (shipped)
    engine::Ref<engine::AssetBundle> bundle;  // null once unloaded
    std::vector<std::string> mAssetNames;     // the bundle's asset paths; entries index it
};

}  // namespace quillon
