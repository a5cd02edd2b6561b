/*
 * Builds, serves and tears down the table that says, for a content name, which bundle, package or
 * built-in resource holds it. Init fills the map from bundles and then packages, takes a sorted
 * snapshot of it for folder listings, and hooks the engine's templates and atlases to loading by
 * name. Lookups add entries to the map for names it lacks, so it grows after the build while the
 * snapshot stays fixed. Free undoes all of this and also ends the loads still waiting on
 * dependencies, after which Init may run again. All of this is static state shared by the whole
 * class, with no locking.
 */
#include "content/AssetBundleManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleUri.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetNameComparer.h"
#include "content/PkgFileList.h"
#include "content/PkgFunctions.h"
#include "content/PrefabDestroyer.h"
#include "content/PrefabRef.h"
#include "content/Request.h"
#include "engine/Application.h"
#include "engine/AssetPath.h"
#include "engine/ComponentFactory.h"
#include "engine/ObjectTemplate.h"
#include "host/PathCheck.h"
#include "toolkit/ToolkitAtlas.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kLowFour = 0x0F;

// Values past PrefabRef, the highest the range check accepts, become None, so an unknown number in
// a package never turns into an invalid enum value.
LoadType ToLoadType(uint8_t value) {
    return value <= static_cast<uint8_t>(LoadType::PrefabRef) ? static_cast<LoadType>(value) : LoadType::None;
}

}  // namespace

// The flag goes up before the work, so a failed or throwing build is not tried again until Free
// lowers it. Errors end in the log and never reach the caller.
void AssetBundleManager::Init() {
    if (mForceInit1st) return;
    mForceInit1st = true;
    FWDebugUtil::Log("[AssetBundleManager]init start");
    try {
        if (DoInit()) {
            FWDebugUtil::Log("[AssetBundleManager]init done");
        } else {
            FWDebugUtil::LogError("[AssetBundleManager]init failed");
        }
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("[AssetBundleManager]init error : {0}", FWDebugUtil::ExceptionText(e));
    }
}

bool AssetBundleManager::DoInit() {
    FWDebugUtil::Log("[AssetBundleUri] m_dir_update = {0}", AssetBundleUri::m_dir_update());
    // In the editor no catalogue is built: the map stays null, GetAssetInfo hands out resource
    // entries and GetFiles walks the data folder instead.
    if (engine::Application::isEditor()) return false;
    // A folder that cannot be made (a read-only data folder) is left out, so that the
    // shipped content still loads.
    for (const std::string* dir : {&AssetBundleUri::m_dir_update(), &AssetBundleUri::m_dir_vers(),
                                   &AssetBundleUri::m_dir_cache()}) {
        try {
            AssetBundleUri::VerifyDir(*dir);
        } catch (const std::exception& e) {
            FWDebugUtil::LogError("[AssetBundleManager] cannot make folder {0} : {1}", *dir, e.what());
        }
    }
    Lumo3ContextStructInit();
    return true;
}

void AssetBundleManager::Lumo3ContextStructInit() {
    Lumo3ContextStruct context;
    mPkgAssetInfosDic = std::make_unique<Lumo3AssetInfoMap>(cMaxFileCount);
    Lumo3AssetInfoMap& map = *mPkgAssetInfosDic;

    // Bundles must come before packages: LoadPkg leaves names already in the map alone, so
    // swapping the two calls would let a package's copy win over a bundle's.
    context.LoadAssetBundles(map, mAssetBundleInfos);
    context.LoadPackages(map, mPackageInfos);

    if (!map.empty()) {
        // This only reports: 34999 entries pass silently and 35000 are logged, but all of them
        // stay in the map and go into the sorted list.
        if (map.size() > cMaxFileCount - 1) {
            FWDebugUtil::LogError("cMaxFileCount overflow : {0} < {1}", static_cast<int32_t>(cMaxFileCount),
                                  static_cast<int32_t>(map.size()));
        }
        // Taken before any fallback entry can be added, so names that GetAssetInfo adds later are
        // found by Exists but not listed by GetFiles.
        mResAssetInfos = Lumo3ContextStruct::SortedEntries(map);
    }
    if (!context.sbLog.empty()) FWDebugUtil::Log("init assets message : {0}", context.sbLog);
    if (!context.sbError.empty()) FWDebugUtil::LogError("init assets error : {0}", context.sbError);
    // Templates find the assets they refer to in the catalogue, by logical name, and may
    // carry the content layer's components.
    engine::ComponentFactory::Register<PrefabRef>();
    engine::ComponentFactory::Register<PrefabDestroyer>();
    engine::ObjectTemplate::SetAssetResolver(
        [](std::string_view name, const engine::Type& type) { return Load(name, type); });
    // Lazy atlases load their materials by logical name.
    toolkit::ToolkitAtlas::SetMaterialLoader([](std::string_view name) { return Load<engine::Material>(name); });
}

void AssetBundleManager::Free() {
    if (!mForceInit1st) return;
    mForceInit1st = false;
    FWDebugUtil::Log("[PkgBundleMgr]free start");
    try {
        if (mPkgAssetInfosDic) {
            // Entries are closed while the packages and bundles are still open; the handles go
            // only after this loop.
            for (const auto& entry : mPkgAssetInfosDic->entries()) entry->Close();
        }
        mPkgAssetInfosDic.reset();
        for (PackageInfo& p : mPackageInfos) {
            PkgFunctions::closePkg(p.handle);
            p.handle = nullptr;
        }
        mPackageInfos.clear();
        for (AssetBundleInfo& b : mAssetBundleInfos) {
            if (engine::AssetBundle* bundle = b.bundle.get()) bundle->Unload(false);
        }
        mAssetBundleInfos.clear();
        PkgFunctions::releaseAllPkg();
        mResAssetInfos.reset();
        // Loads that waited on their dependencies end with nothing, so no holder waits for ever.
        std::vector<BundleRequest*> waited;
        // The sources are gathered here because ClearAssetRefRequests returns the records to their
        // pool, after which mSource can no longer be read from them. Each one leaves the worker's
        // active table first, so that table keeps no pointer to a request disposed of below.
        for (PrefabRefRequest* record : mAssetRefRequests) {
            BundleRequest* source = record->mSource;
            if (!source) continue;
            if (AssetBundleWorker* w = AssetBundleWorker::mInstance) w->activeRequests.erase(source->mAssetInfo.get());
            source->mAssetObj = nullptr;
            source->mAssetIsDone = true;
            waited.push_back(source);
        }
        ClearAssetRefRequests();
        for (BundleRequest* source : waited) source->DisposeIfUnheld();
        ClearCacheValue();
        mForceSync = false;
        mForceSyncCount = 0;
        engine::ObjectTemplate::SetAssetResolver(nullptr);
        toolkit::ToolkitAtlas::SetMaterialLoader(nullptr);
        FWDebugUtil::Log("[PkgBundleMgr]free done");
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("[PkgBundleMgr]free error, {0}", FWDebugUtil::ExceptionText(e));
    }
}

// Any name but an empty one yields an entry, so a result other than null does not prove that the
// content exists.
std::shared_ptr<Lumo3AssetInfo> AssetBundleManager::GetAssetInfo(std::string_view file) {
    if (file.empty()) return nullptr;
    if (mPkgAssetInfosDic) {
        if (const auto* entry = mPkgAssetInfosDic->find(file)) return *entry;
    }
    return AssetToAddResources(file);
}

std::shared_ptr<Lumo3AssetInfo> AssetBundleManager::AssetToAddResources(std::string_view name) {
    auto entry = std::make_shared<Lumo3AssetInfo>(name);
    entry->mSourceType = SourceType::Resources;
    // Before the catalogue is built the entry serves its one load only: making the
    // catalogue here would let loads pass for a built one.
    if (mPkgAssetInfosDic) mPkgAssetInfosDic->insert_or_assign(entry);
    return entry;
}

// Only asks whether the map has an entry, which includes the fallback entries made by earlier
// lookups. It adds none itself, unlike GetAssetInfo.
bool AssetBundleManager::Exists(std::string_view file) {
    if (file.empty() || !mPkgAssetInfosDic) return false;
    return mPkgAssetInfosDic->find(file) != nullptr;
}

std::vector<std::string> AssetBundleManager::GetFiles(std::string_view dir) {
    if (dir.empty()) return EmptyFiles;
    if (!mResAssetInfos) return ListDataFolder(dir);
    std::string folder(dir);
    // The slash keeps sibling folders out: "ui" becomes "ui/", which matches "ui/main" but not
    // "uimain/a".
    if (folder.back() != '/') folder += '/';
    const auto& sorted = *mResAssetInfos;
    // The search needs the list in AssetNameComparer order. It lands on the first name not below
    // the folder, and since names sharing a prefix lie side by side, the loop can stop at the
    // first one that lacks it.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), folder, [](const auto& entry, const std::string& key) {
        return AssetNameComparer::Compare(entry->name, key) < 0;
    });
    std::vector<std::string> names;
    for (; it != sorted.end() && AssetNameComparer::StartsWith((*it)->name, folder); ++it) names.push_back((*it)->name);
    return names;
}

// Rebuilds logical names from files on disk: the part up to "/Data/" and the extension are cut, so
// "ui/main.prefab" below it gives "ui/main". Two files that differ only in extension give the same
// name twice.
std::vector<std::string> AssetBundleManager::ListDataFolder(std::string_view dir) {
    if (!host::PathCheck::IsSafeRelative(dir)) {
        FWDebugUtil::LogError("[AssetBundleManager] GetFiles refused unsafe folder name : {0}", std::string(dir));
        return EmptyFiles;
    }
    const std::string base = AssetBundleUri::dataPath() + "/Data/";
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code nothing is thrown here: a missing folder gives an empty list, and a
    // failure midway ends the walk with the names found so far.
    for (fs::recursive_directory_iterator it(base + std::string(dir), ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, so a single file whose type cannot be read is skipped without
        // ending the walk.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string path = it->path().string();
        if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".meta") == 0) continue;
        if (path.compare(0, base.size(), base) != 0) continue;
        path.erase(0, base.size());
        path.resize(path.size() - static_cast<size_t>(GetFileExtLength(path)));
        std::replace(path.begin(), path.end(), '\\', '/');
        names.push_back(std::move(path));
    }
    std::sort(names.begin(), names.end(), AssetNameComparer());
    return names;
}

// The receiver takes over the open handle; Free closes those stored in mPackageInfos.
std::optional<PackageInfo> AssetBundleManager::OpenPkg(const std::string& file) {
    int32_t offset = 0;
    void* handle = PkgFunctions::openPkg(file, offset);
    if (!handle) return std::nullopt;
    return PackageInfo{handle, file, offset};
}

std::optional<PackageInfo> AssetBundleManager::OpenPkgInAssets(const std::string& pkgFileName) {
    int32_t offset = 0;
    void* handle = PkgFunctions::openPkgInAssets(pkgFileName, offset);
    if (!handle) return std::nullopt;
    // At offset 0 the package is a file of its own in the application package; it is
    // named as the engine names such files, so bundles embedded in it can be opened.
    std::string holder = AssetBundleUri::dataPath();
    // At any other offset the holder stays the data path itself, and the offset tells where in it
    // the package begins.
    if (offset == 0) holder += std::string(engine::AssetPath::kAssetsMarker) + pkgFileName;
    return PackageInfo{handle, std::move(holder), offset};
}

// The index is stored in one byte of each entry, so `i` must lie between 0 and 255.
void AssetBundleManager::LoadPkg(Lumo3AssetInfoMap& assetInfos, const PackageInfo& packageInfo, int32_t i) {
    PkgFileList list;
    if (!list.Open(packageInfo.handle)) {
        FWDebugUtil::LogError("file list is null: {0}", packageInfo.fileUri);
        return;
    }
    // The package's entries share one allocation (each handed out through an aliasing
    // pointer that keeps the block); a slot whose name an earlier source holds is reused.
    const size_t capacity = list.capacity();
    const std::shared_ptr<Lumo3AssetInfo[]> block(new Lumo3AssetInfo[capacity]);
    size_t used = 0;
    // One record ahead: its slot is fetched while this one is entered.
    PkgFileList::Record r, next;
    bool more = list.Next(next);
    uint32_t nextHash = more ? Lumo3AssetInfoMap::Hash(next.name) : 0;
    while (more) {
        r = next;
        // Saved before the look-ahead below overwrites nextHash with the following record's hash.
        const uint32_t hash = nextHash;
        more = list.Next(next);
        if (more) {
            nextHash = Lumo3AssetInfoMap::Hash(next.name);
            assetInfos.Prefetch(nextHash);
        }
        // Skipping is possible here because the look-ahead has already moved on; placed before it,
        // `continue` would repeat the same record for ever.
        if (!PkgFileList::IsUtf8Name(r.name) || used >= capacity) continue;
        Lumo3AssetInfo& e = block[used];
        // The name must be set before the insertion, which takes its key from the entry. When the
        // name is already taken, `used` does not advance and the next record overwrites this slot.
        e.name.assign(r.name);
        if (!assetInfos.try_emplace(std::shared_ptr<Lumo3AssetInfo>(block, &e), hash).second) continue;
        ++used;
        e.mSourceType = SourceType::Package;
        e.mSourceData = static_cast<uint8_t>(i);
        // One number carries both types: a kind of 0x23 gives file type 3 from the low four bits
        // and load type value 2 from the bits above.
        e.mFileType = static_cast<uint8_t>(r.kind & kLowFour);
        e.mLoadType = ToLoadType(static_cast<uint8_t>(r.kind >> 4));
        e.mFileData = r.id;
    }
    // The entries read before the cut stay in the map and remain usable.
    if (list.cutShort()) {
        FWDebugUtil::LogError("package file list cut short after {0} of {1} files : {2}", list.visited(), list.count(),
                              packageInfo.fileUri);
    }
}

bool AssetBundleManager::CheckIgnoreBundle(std::string_view name) {
    return std::any_of(ignoreBundles.begin(), ignoreBundles.end(),
                       [&](std::string_view ignored) { return AssetNameComparer::Equals(name, ignored); });
}

void AssetBundleManager::ValidateAssetInfos() {
    if (!mPkgAssetInfosDic) return;
    for (const auto& entry : mPkgAssetInfosDic->entries()) entry->validate();
}

// The name must match exactly, and the loop runs on after a match, so all bundles of that name are
// unloaded. Their records stay in the list with a null bundle.
void AssetBundleManager::UnloadAssetBundle(std::string_view bundleName) {
    for (AssetBundleInfo& info : mAssetBundleInfos) {
        if (info.name != bundleName) continue;
        if (engine::AssetBundle* bundle = info.bundle.get()) bundle->Unload(false);
        info.bundle.reset();
    }
}

// Scans back from the end, and the first dot or separator decides: "ui/main.prefab" gives 7,
// "a.b.c" gives 2, and "a.b/c" gives 0 because the slash is met before the dot.
int32_t AssetBundleManager::GetFileExtLength(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i) {
        const char c = path[i - 1];
        if (c == '/' || c == '\\') return 0;
        if (c == '.') return static_cast<int32_t>(path.size() - (i - 1));
    }
    return 0;
}

// At least one character must follow the separator: "Assets/" is refused and "Assets/a" accepted.
// Only these two spellings count, so "ASSETS/a" is refused.
bool AssetBundleManager::CheckASSETS_PREFIX(std::string_view name) {
    if (name.size() <= 7) return false;
    const std::string_view head = name.substr(0, 6);
    return (head == "Assets" || head == "assets") && (name[6] == '/' || name[6] == '\\');
}

// Does not touch the catalogue in memory; that is rebuilt only by Free followed by Init.
void AssetBundleManager::Clear() { AssetBundleUri::ClearUpdateFolder(); }

}  // namespace quillon
