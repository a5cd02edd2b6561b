// The builder of the content catalogue: opens the bundles and packages of the four
// sources in their order of precedence and enters their names, the first source that
// names an entry keeping it. It collects what it loaded and what failed, so that the
// catalogue's start reports each in one line. One builder per build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetBundleInfo.h"
#include "content/Lumo3AssetInfo.h"
#include "content/Lumo3AssetInfoMap.h"
#include "content/PackageInfo.h"

namespace quillon {

class Lumo3ContextStruct {
public:
    static constexpr std::string_view GxASSETS_LUMO3PATH = "Assets/Data/";
    static constexpr size_t kLogCapacity = 4000;
    // `mSourceData` is 8 bits wide: further bundles or packages are left out.
    static constexpr size_t kMaxSources = 256;
    static constexpr size_t kBundleListCapacity = 50;
    static constexpr size_t kPackageListCapacity = 30;
    // Above this many ascending runs the entries are sorted rather than merged.
    static constexpr size_t kMaxMergedRuns = 64;

    Lumo3ContextStruct();

    // Bundles of the update folder, then those listed in "ab_idx"; unloads the bundles
    // of an earlier build first (their objects stay).
    void LoadAssetBundles(Lumo3AssetInfoMap& assetInfos, std::vector<AssetBundleInfo>& bundles);
    // Packages of the update folder, then those listed in "lumo3_idx".
    void LoadPackages(Lumo3AssetInfoMap& assetInfos, std::vector<PackageInfo>& packages);

    // The built-in text `name` split at line feeds; nothing when there is no such text.
    static std::vector<std::string> LoadConfigLines(std::string_view name);
    // Files of the update folder whose names end with `extension`, in name order.
    static std::vector<std::string> ListUpdateFolder(std::string_view extension);

    // The entries of `assetInfos` in name order (AssetNameComparer).
    static std::unique_ptr<std::vector<std::shared_ptr<Lumo3AssetInfo>>> SortedEntries(
        const Lumo3AssetInfoMap& assetInfos);

    std::string streamingAssetsPath;  // the assets folder of the application package, as the engine names it
    std::string sbLog;
    std::string sbError;
};

}  // namespace quillon
