// Content by logical name. The catalogue maps every logical name to where its content
// lives; it is built once at start from update bundles, shipped bundles, update packages
// and shipped packages, in that order, the first source that names an entry keeping it;
// names no source holds fall back to the engine's built-in resources on first lookup.
// Bundles and packages of the update folder count only when their signature verifies
// (AssetSignature.h). Loads run synchronously (`Load`), by reference-counted request
// (`LoadAsync`, read on the loader threads or served by the engine's asynchronous loads
// and advanced each frame by the pump `DoUpdateRequests`), or as raw text and bytes
// with the loose override files of `res/`. Main thread only.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <span>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/AssetBundleInfo.h"
#include "content/Lumo3AssetInfo.h"
#include "content/Lumo3AssetInfoMap.h"
#include "content/Lumo3ContextStruct.h"
#include "content/CacheList.h"
#include "content/PackageInfo.h"
#include "content/RawAsset.h"
#include "content/Request.h"
#include "engine/AnimatorController.h"
#include "engine/AsyncOperation.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "engine/Type.h"

namespace quillon {

// A timing scope around one synchronous load; reports slow loads while the device
// paths' warning switch is on.
struct ABStackWrap {
    static inline const char* foo = nullptr;
    const char* abName = nullptr;
    std::string name;
    int32_t tick = 0;
    ABStackWrap(std::string_view name_, const char* kind_);
    ~ABStackWrap();
    ABStackWrap(const ABStackWrap&) = delete;
    ABStackWrap& operator=(const ABStackWrap&) = delete;
};

// The per-object value cache record, in order of last use.
class ObjectValueCache {
public:
    ObjectValueCache* next = nullptr;
    ObjectValueCache* prev = nullptr;
    engine::Ref<engine::Object> asset;
    engine::Object* key = nullptr;  // the map's key, valid even once the object is gone
    std::string name;
    std::shared_ptr<void> data;
    int32_t frame = 0;
};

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

    // --- Synchronous loads (main thread)
    // By logical name; null when the content is missing.
    static engine::Object* Load(std::string_view name, const engine::Type& type = engine::Object::StaticType());
    template <class T>
    static T* Load(std::string_view name) {
        engine::Object* obj = Load(name, T::StaticType());
        return obj && obj->GetType().IsAssignableTo(T::StaticType()) ? static_cast<T*>(obj) : nullptr;
    }
    static engine::Shader* ABLoadShader(std::string_view name) { return Load<engine::Shader>(name); }
    static engine::Texture2D* ABLoadTexture(std::string_view name) { return Load<engine::Texture2D>(name); }
    // A state machine, or a clip override of one.
    static engine::AnimatorController* ABLoadRuntimeAnimator(std::string_view name) {
        return Load<engine::AnimatorController>(name);
    }
    static engine::Material* ABLoadMaterial(std::string_view name) { return Load<engine::Material>(name); }
    static engine::Object* LoadAuto(std::string_view name, const engine::Type& type);
    static engine::Object* LoadSync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo, const engine::Type& assetType);
    static engine::Object* LoadResource(std::string_view name, const engine::Type& objType);
    static engine::Object* LoadPackage(const std::shared_ptr<Lumo3AssetInfo>& assetInfo);
    static engine::Texture2D* LoadTextureAuto(std::string_view file, const uint8_t* data, int32_t size);
    static engine::Object* CheckRawAssetText(std::string_view name, engine::Object* obj, const engine::Type& assetType);
    // The entry's object while loaded and alive; never a load.
    static engine::Object* GetAsset(std::string_view name);
    template <class T>
    static T* GetAsset(std::string_view name) {
        engine::Object* obj = GetAsset(name);
        return obj && obj->GetType().IsAssignableTo(T::StaticType()) ? static_cast<T*>(obj) : nullptr;
    }
    static bool MarkCache(std::string_view name, bool v);
    static engine::Object* Cache(std::string_view name);
    static bool DestroyAsset(std::string_view fileUri);
    static void DestroyAsset(engine::Object* uobj);
    static bool CheckAsyncRequest(std::string_view uri);
    // The number of active load requests.
    static int32_t RequestCount();

    // --- Asynchronous loads (main thread)
    template <class T>
    static Request* LoadAsync(std::string_view name) {
        return LoadAsync(name, T::StaticType());
    }
    static Request* DoLoadAsync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo, const engine::Type& objType);
    static BundleRequest* LoadResourceAsync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo, const engine::Type& objType);
    static BundleRequest* LoadAssetBundleAsync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo);
    static Request* LoadPackageAsync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo);
    // Loader thread: the read of a posted package entry.
    static int32_t LoadPackageRawAsync(void* pkg, int32_t fileId, uint8_t*& raw);
    static Request* LoadAsyncBoost(std::string_view file);
    static bool CacheAsync(std::string_view name);
    static void CacheAllAsync(std::string_view name);

    template <class T>
    struct RequestCache {
        static CacheList<T>& cache() {
            static CacheList<T> list(20);
            return list;
        }
    };
    template <class T>
    static T* GetRequest(const std::shared_ptr<Lumo3AssetInfo>& assetInfo) {
        T* r = RequestCache<T>::cache().Get();
        r->mAssetInfo = assetInfo;
        r->RefCount = 1;
        return r;
    }
    template <class T>
    static void PutRequest(T* p) {
        RequestCache<T>::cache().Put(p);
    }
    static BundleRequest* GetBundleRequest(const std::shared_ptr<Lumo3AssetInfo>& assetInfo, BundleRequest::State s);

    // --- Request pump (main thread, once a frame after the loader's finishing step)
    static void DoUpdateRequests();
    static void UnloadUnusedAssets();
    static bool IsAnyLoading();
    static void PostProcessBundleRequest(BundleRequest* req);
    static bool AddAssetRefRequest(BundleRequest* req);
    static void LoadRequestSync(BundleRequest* req, const std::shared_ptr<Lumo3AssetInfo>& assetInfo, const char* opName);
    static std::shared_ptr<engine::AssetBundleCreateRequest> LoadAssetBundleInPkgAsync(const Lumo3AssetInfo& assetInfo);
    static void OnAssetBundleLoad(const Lumo3AssetInfo& info);
    static void OnAssetBundleUnload(const Lumo3AssetInfo& info);
    // Lets go of every dependency record: its loads are released and it goes back to its
    // pool. The loads that waited are left to their owner.
    static void ClearAssetRefRequests();
    static ObjectValueCache* GetValueCache(engine::Object* obj);
    static void FreeValueCache(ObjectValueCache* t);
    static void ClearCacheValue();

    static inline std::shared_ptr<engine::AsyncOperation> mUnloadUnusedAssets;
    static inline bool mForceSync = false;
    static inline int32_t mForceSyncCount = 0;
    static inline int32_t mLoadCount = 0;
    static inline std::unordered_map<std::string, int32_t> mAssetBundlesLoaded;
    static inline std::vector<PrefabRefRequest*> mAssetRefRequests;
    static inline std::unordered_map<engine::Object*, ObjectValueCache*> objectValueCache;
    static inline ObjectValueCache* objectValueCacheHead = nullptr;
    static inline ObjectValueCache* objectValueCacheTail = nullptr;
    static inline ObjectValueCache* objectValueCacheFree = nullptr;
    static inline int32_t objectValueCacheFrame = 0;
    static constexpr int32_t cValueCacheFrames = 5000;
    static CacheList<PrefabRefRequest>& mCacheAssetRefRequests();

    // --- Raw content (main thread)
    static std::optional<std::string> LoadText(std::string_view file);
    static std::optional<std::string> ABLoadText(std::string_view file, std::string_view e);
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view file);
    static std::optional<std::vector<uint8_t>> ABLoadBytes(std::string_view file, std::string_view e);
    static RawData LoadRaw(std::string_view file);
    static RawData ABLoadRaw(std::string_view file, std::string_view e);
    static int32_t LoadPackageRaw(const Lumo3AssetInfo& assetInfo, uint8_t*& raw);
    // `dir` + `file` + `e` when it exists; a name that would leave `dir` is refused.
    static std::optional<std::vector<uint8_t>> LoadReplacementBytes(std::string_view dir, std::string_view file,
                                                                    std::string_view e);
    static std::vector<std::string> ABLoadLines(std::span<const uint8_t> bytes);
    static std::vector<std::string> LoadLines(const CharData& d);
    static engine::Texture2D* LoadTexture(std::string_view file, const uint8_t* data, int32_t size);
    static std::filesystem::file_time_type GetFileTime(std::string_view file, std::string_view ext);
    // `prefix` + `file`, joined once per pair; the string is the cache's for the life of the process.
    static const std::string& CacheConcat(const std::string& prefix, const std::string& file);

    // Builds the content catalogue once; later calls return at once until `Free`.
    static void Init();
    // Releases everything `Init` built.
    static void Free();
    // Asynchronous load by logical name: a request with one reference for the caller,
    // who polls it and releases it once; null when no load could be started.
    static Request* LoadAsync(std::string_view file, const engine::Type& objType = engine::Object::StaticType());

    // The entry of a logical name, adding a built-in-resource entry for a name not yet
    // catalogued; null for an empty name.
    static std::shared_ptr<Lumo3AssetInfo> GetAssetInfo(std::string_view file);
    // A new built-in-resource entry, replacing any entry of that name; entered nowhere
    // while no catalogue is built.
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
    static void UpdateBundleRequest();
    static void UpdateAssetRefRequest();
    static void UpdateValueCache();
    static bool VisitBundleRequest(BundleRequest* req);
    static std::optional<std::string> ReplacementPath(std::string_view file, std::string_view e);
    static bool DoInit();
    static void Lumo3ContextStructInit();
    static std::vector<std::string> ListDataFolder(std::string_view dir);
};

}  // namespace quillon
