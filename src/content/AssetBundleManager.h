// Content by logical name. The catalogue maps every logical name to where its content
// lives; it is built once at start from update bundles, shipped bundles, update packages
// and shipped packages, in that order, the first source that names an entry keeping it;
// names no source holds fall back to the engine's built-in resources on first lookup.
// Bundles and packages of the update folder count only when their signature verifies
// (AssetSignature.h). The load operations are not built yet: `Load` finds nothing and
// `LoadAsync` hands out requests that stay in flight. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetBundleInfo.h"
#include "content/Lumo3AssetInfo.h"
#include "content/Lumo3AssetInfoMap.h"
#include "content/Lumo3ContextStruct.h"
#include "content/PackageInfo.h"
#include "engine/Object.h"
#include "engine/Type.h"

namespace quillon {

class Request;

class AssetBundleManager {
public:
    using Lumo3ContextStruct = quillon::Lumo3ContextStruct;

    static constexpr size_t cMaxFileCount = 35000;
    static constexpr std::string_view updateGameBundleName = "game_update.bytes";
    static constexpr std::string_view updateCloudBundleName = "cloud_update.bytes";
    static constexpr std::array<std::string_view, 2> ignoreBundles = {updateGameBundleName, updateCloudBundleName};
    static constexpr std::string_view GxASSETS_LUMO3PATH = Lumo3ContextStruct::GxASSETS_LUMO3PATH;
    static inline const std::vector<std::string> EmptyFiles{};

    // An unload of unreferenced assets is posted and not yet done.
    static bool UnloadUnusedAssetsPosted() { return mPostUnloadUnusedAssets; }
    // Synchronous load by logical name; null when the content is missing.
    static engine::Object* Load(std::string_view name);
    // The number of active load requests.
    static int32_t RequestCount();

    // Builds the content catalogue once; later calls return at once until `Free`.
    static void Init();
    // Releases everything `Init` built.
    static void Free();
    // Asynchronous load by logical name: a request with one reference for the caller,
    // who polls it and releases it once; null when no load could be started.
    static Request* LoadAsync(std::string_view file, const engine::Type& objType);

    // The entry of a logical name, adding a built-in-resource entry for a name not yet
    // catalogued; null for an empty name.
    static std::shared_ptr<Lumo3AssetInfo> GetAssetInfo(std::string_view file);
    // A new built-in-resource entry, replacing any entry of that name.
    static std::shared_ptr<Lumo3AssetInfo> AssetToAddResources(std::string_view name);
    static bool Exists(std::string_view file);
    // Logical names under a folder, in sorted order.
    static std::vector<std::string> GetFiles(std::string_view dir);

    static std::optional<PackageInfo> OpenPkg(const std::string& file);
    static std::optional<PackageInfo> OpenPkgInAssets(const std::string& pkgFileName);
    // Enters the package's files into `assetInfos` under index `i`, keeping entries already there.
    static void LoadPkg(Lumo3AssetInfoMap& assetInfos, const PackageInfo& packageInfo, int32_t i);
    static bool CheckIgnoreBundle(std::string_view name);
    static void ValidateAssetInfos();
    static void UnloadAssetBundle(std::string_view bundleName);
    // Length of the extension with its dot; 0 when the last path component has none.
    static int32_t GetFileExtLength(std::string_view path);
    static bool CheckASSETS_PREFIX(std::string_view name);
    // Forgets the update folder.
    static void Clear();

    static inline bool mPostUnloadUnusedAssets = false;

    // The catalogue. The map is null before it is built; the sorted array only holds
    // bundle and package entries, and is null while none was found.
    static inline std::unique_ptr<Lumo3AssetInfoMap> mPkgAssetInfosDic;
    static inline std::unique_ptr<std::vector<std::shared_ptr<Lumo3AssetInfo>>> mResAssetInfos;
    static inline std::vector<AssetBundleInfo> mAssetBundleInfos;
    static inline std::vector<PackageInfo> mPackageInfos;
    static inline bool mForceInit1st = false;

private:
    static bool DoInit();
    static void Lumo3ContextStructInit();
    static std::vector<std::string> ListDataFolder(std::string_view dir);
};

}  // namespace quillon
