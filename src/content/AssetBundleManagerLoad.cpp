// The content load API of AssetBundleManager: synchronous loads, reference-counted
// requests and keeping loaded objects in memory.
#include <algorithm>
#include <exception>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetBundleWorker.h"
#include "content/PkgFunctions.h"
#include "engine/AssetBundle.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"

namespace quillon {
namespace {

// Turns an asset name into an engine object, either on the spot or through a request the caller
// holds. Both routes look the name up in mPkgAssetInfosDic, answer from the entry's handle while
// its object is still there, and otherwise branch on the entry's source type. Synchronous loads
// end in Commit on the entry. Asynchronous bundle and resource loads are queued on
// AssetBundleWorker and finished by the pump, and an entry already in flight is joined instead of
// being loaded twice. LoadAsyncBoost links the two routes by completing a queued request
// synchronously.
bool IsAlive(engine::Object* obj) { return obj && !obj->destroyed(); }

}  // namespace

// Times a load from construction to destruction. foo is shared by all scopes, so a step such as
// LoadPackage overwrites the kind given here, and the log line then names the last step reached.
ABStackWrap::ABStackWrap(std::string_view name_, const char* kind_) {
    if (!AssetBundleUri::mIsWarnEnable) {
        foo = nullptr;
        return;
    }
    foo = kind_;
    name = name_;
    abName = name.c_str();
    tick = GameApp::GetTickCount();
}

ABStackWrap::~ABStackWrap() {
    // The switch can change while the scope is open. Testing abName too skips a scope that began
    // with warnings off and so never recorded a start tick.
    if (!AssetBundleUri::mIsWarnEnable || !abName) return;
    FWDebugUtil::LogNote("Large Asset : {0}ms, {1}, {2}", GameApp::GetTickCount() - tick,
                         std::string(foo ? foo : ""), name);
}

int32_t AssetBundleManager::RequestCount() {
    AssetBundleWorker* w = AssetBundleWorker::mInstance;
    // Counts entries still registered as active, including those whose object has arrived but
    // which wait on dependencies. DoUpdateRequests holds a posted unload back until this reaches
    // zero.
    return w ? static_cast<int32_t>(w->activeRequests.size()) : 0;
}

engine::Object* AssetBundleManager::Load(std::string_view name, const engine::Type& type) {
    ABStackWrap scope(name, "PkgBundleMgr.Load");
    return LoadAuto(name, type);
}

// Returns the object the entry already holds, or loads and commits it. Without an asset table, or
// with an empty name, the result is null. A name missing from the table is not an error:
// AssetToAddResources supplies an entry for it. An entry marked failed gives null without another
// attempt.
engine::Object* AssetBundleManager::LoadAuto(std::string_view name, const engine::Type& type) {
    if (!mPkgAssetInfosDic || name.empty()) return nullptr;
    std::shared_ptr<Lumo3AssetInfo> entry;
    // Copies the shared pointer, so the entry outlives the load even if the table changes
    // meanwhile.
    if (const auto* found = mPkgAssetInfosDic->find(name)) entry = *found;
    if (!entry) {
        entry = AssetToAddResources(name);
    } else {
        if (entry->failed()) return nullptr;
        if (engine::Object* obj = entry->mHandle.Target()) return obj;
    }
    // This is a trace only: the load goes ahead although an unload of unused assets is still
    // running.
    if (mUnloadUnusedAssets) FWDebugUtil::Log("Lumo3 UnloadUnusedAssets Load {0}", name);
    return entry->Commit(LoadSync(entry, type));
}

// Fetches the object without storing it on the entry; callers must do that through Commit, as
// LoadAuto does directly and the request paths do in PostProcessBundleRequest. The meaning of
// mSourceData and mFileData depends on the source type: here they index a bundle and an asset name
// within it, for a package they select the package and the file id.
engine::Object* AssetBundleManager::LoadSync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo,
                                             const engine::Type& assetType) {
    ++mLoadCount;
    const Lumo3AssetInfo& info = *assetInfo;
    switch (info.mSourceType) {
        case SourceType::Resources:
            return LoadResource(info.name, assetType);
        case SourceType::AssetBundle: {
            ABStackWrap::foo = "AssetBundle.LoadAsset";
            if (info.mSourceData >= mAssetBundleInfos.size()) return nullptr;
            AssetBundleInfo& bundleInfo = mAssetBundleInfos[info.mSourceData];
            engine::AssetBundle* bundle = bundleInfo.bundle.get();
            // A negative number turns into a huge size_t here, so the single upper bound test
            // below rejects it as well.
            const auto index = static_cast<size_t>(info.mFileData);
            engine::Object* obj = bundle && index < bundleInfo.mAssetNames.size()
                                      ? bundle->LoadAsset(bundleInfo.mAssetNames[index])
                                      : nullptr;
            if (!obj) {
                FWDebugUtil::LogError("LoadSync error : AssetBundle.LoadAsset failed : {0}", info.name);
                return nullptr;
            }
            // Bundle and Resources results pass through this conversion. The package branch skips
            // it because LoadPackage builds raw assets itself.
            return CheckRawAssetText(info.name, obj, assetType);
        }
        case SourceType::Package:
            return LoadPackage(assetInfo);
    }
    FWDebugUtil::LogError("LoadSync : bad source type {0}", static_cast<int32_t>(info.mSourceType));
    return nullptr;
}

engine::Object* AssetBundleManager::LoadResource(std::string_view name, const engine::Type& objType) {
    return CheckRawAssetText(name, engine::Resources::Load(name), objType);
}

engine::Object* AssetBundleManager::CheckRawAssetText(std::string_view, engine::Object* obj,
                                                      const engine::Type& assetType) {
    // Compares the address of the type descriptor, so conversion happens for exactly RawAsset; for
    // another type the object passes through untouched, null included. When RawAsset is asked for,
    // a null, destroyed or non-text object is logged and becomes null.
    if (&assetType != &RawAsset::StaticType()) return obj;
    if (IsAlive(obj) && obj->GetType().IsAssignableTo(engine::TextAsset::StaticType())) {
        return engine::Object::Create<RawAsset_Text>(static_cast<engine::TextAsset*>(obj));
    }
    FWDebugUtil::LogError("CheckRawAssetText failed : convert {0} to RawAsset",
                          obj ? obj->GetType().Name() : std::string_view("null"));
    return nullptr;
}

// Reads one file out of a package, with the file type deciding how its bytes become an object. A
// package index out of range or an unknown file type gives null without a log entry.
engine::Object* AssetBundleManager::LoadPackage(const std::shared_ptr<Lumo3AssetInfo>& assetInfo) {
    const Lumo3AssetInfo& info = *assetInfo;
    if (info.mSourceData >= mPackageInfos.size()) return nullptr;
    const PackageInfo& pkg = mPackageInfos[info.mSourceData];
    switch (static_cast<Lumo3FileType>(info.mFileType)) {
        case Lumo3FileType::Texture2D: {
            ABStackWrap::foo = "LoadPackage.Texture2D";
            uint8_t* buffer = nullptr;
            // A negative size signals failure. Zero passes the test and is handed on as an empty
            // file.
            const int32_t size = PkgFunctions::getFileContent(pkg.handle, info.mFileData, buffer);
            if (size < 0) return nullptr;
            engine::Texture2D* tex = LoadTextureAuto(info.name, buffer, size);
            // The texture is built from the bytes first; the package library allocated the buffer,
            // so its own destroyBuffer releases it.
            if (buffer) PkgFunctions::destroyBuffer(buffer);
            return tex;
        }
        case Lumo3FileType::Raw: {
            ABStackWrap::foo = "LoadPackage.Raw";
            uint8_t* buffer = nullptr;
            const int32_t size = PkgFunctions::getFileContent(pkg.handle, info.mFileData, buffer);
            if (size < 0) return nullptr;
            // Unlike the texture branch, this one does not destroy the buffer after handing it to
            // RawAsset_Data.
            return engine::Object::Create<RawAsset_Data>(info.name, buffer, size);
        }
        case Lumo3FileType::AssetBundle: {
            ABStackWrap::foo = "LoadPackage.AssetBundle";
            const int32_t offset = PkgFunctions::getRawFileInfo(pkg.handle, info.mFileData);
            if (offset <= 0) {
                FWDebugUtil::LogError(
                    "PkgBundleMgr error : LoadPackage, getRawFileInfo failed, name={0}, lumo3 uri={1}, lumo3 "
                    "offset={2}, file data={3}",
                    info.name, pkg.fileUri, pkg.offset, info.mFileData);
                return nullptr;
            }
            // The file's offset is relative to the package, which itself starts at pkg.offset
            // within fileUri. Both are widened before the addition: 2,000,000,000 plus
            // 1,000,000,000 is 3,000,000,000, which would not fit in a signed 32-bit integer.
            const uint64_t at = static_cast<uint64_t>(offset) + static_cast<uint64_t>(pkg.offset);
            engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(pkg.fileUri, at);
            // Remembers who owns the bundle. One opened here is registered and unloaded below; one
            // borrowed from a request in flight is left alone, because that request still loads
            // from it and unloads it in its BundleLoad state.
            const bool opened = bundle != nullptr;
            if (!bundle) {
                bool found = false;
                // When the file cannot be opened, an asynchronous load of the same entry may
                // already have it open. "found req=True" in the error below means such a create
                // operation existed but yielded no bundle.
                if (auto* req = dynamic_cast<BundleRequest*>(AssetBundleWorker::FindRequest(&info))) {
                    if (req->mBundleReq) {
                        found = true;
                        bundle = req->mBundleReq->assetBundle();
                    }
                }
                if (!bundle) {
                    FWDebugUtil::LogError(
                        "AssetBundle.LoadFromFile failed, name={0}, lumo3 uri={1}, lumo3 offset={2}, file data={3}, "
                        "found req={4}",
                        info.name, pkg.fileUri, pkg.offset, info.mFileData, found ? "True" : "False");
                    return nullptr;
                }
                FWDebugUtil::LogError("LoadPackage, Use async request result, {0}", info.name);
            }
            if (opened) OnAssetBundleLoad(info);
            std::vector<engine::Object*> all = bundle->LoadAllAssets();
            // A package bundle stands for one asset, so the first object loaded is the result; an
            // empty bundle gives null.
            engine::Object* obj = all.empty() ? nullptr : all.front();
            if (opened) {
                // Passing false closes the bundle but keeps the objects loaded from it. Passing
                // true would destroy the object about to be returned.
                bundle->Unload(false);
                OnAssetBundleUnload(info);
            }
            return obj;
        }
    }
    return nullptr;
}

engine::Texture2D* AssetBundleManager::LoadTextureAuto(std::string_view file, const uint8_t* data, int32_t size) {
    return LoadTexture(file, data, size);
}

// Looks without loading: null can mean unknown, failed or simply not in memory at the moment.
engine::Object* AssetBundleManager::GetAsset(std::string_view name) {
    if (!mPkgAssetInfosDic) return nullptr;
    const auto* found = mPkgAssetInfosDic->find(name);
    if (!found || (*found)->failed()) return nullptr;
    return (*found)->mHandle.Target();
}

// Sets or clears the keep-in-memory flag on an entry and loads nothing. The name must already be
// in the table, and a failed entry is refused without a log entry.
bool AssetBundleManager::MarkCache(std::string_view name, bool v) {
    const auto* found = name.empty() || !mPkgAssetInfosDic ? nullptr : mPkgAssetInfosDic->find(name);
    if (!found) {
        FWDebugUtil::LogError("MarkCache failed : {0}", name);
        return false;
    }
    const auto& entry = *found;
    if (entry->failed()) return false;
    entry->set_cacheState(v);
    return true;
}

engine::Object* AssetBundleManager::Cache(std::string_view name) {
    // The flag goes on before the load, so it is already in place when LoadAuto commits the
    // object. This also limits Cache to names in the table, whereas Load accepts others.
    if (!MarkCache(name, true)) return nullptr;
    ABStackWrap scope(name, "AssetBundleManager.Cache");
    return LoadAuto(name, engine::Object::StaticType());
}

// False means a request for the entry is in flight and nothing was touched, so the caller can try
// again later. True covers an unknown name and an object that was not loaded, as well as a real
// destruction.
bool AssetBundleManager::DestroyAsset(std::string_view fileUri) {
    if (!mPkgAssetInfosDic) return true;
    const auto* found = mPkgAssetInfosDic->find(fileUri);
    if (!found) return true;
    Lumo3AssetInfo& entry = **found;
    if (AssetBundleWorker::FindRequest(&entry)) return false;
    engine::Object* obj = entry.mHandle.Target();
    if (!obj) return true;
    // The handle is freed before the object dies, so the next load finds no target and fetches the
    // asset again.
    entry.mHandle.Free();
    DestroyAsset(obj);
    return true;
}

void AssetBundleManager::DestroyAsset(engine::Object* uobj) {
    if (IsAlive(uobj)) engine::Object::DestroyImmediate(uobj);
}

bool AssetBundleManager::CheckAsyncRequest(std::string_view uri) {
    if (!mPkgAssetInfosDic) return false;
    const auto* found = mPkgAssetInfosDic->find(uri);
    return found && AssetBundleWorker::FindRequest(found->get()) != nullptr;
}

// Yields a request the caller must Release. A failed entry and one already in memory both give a
// finished request, the former with no object, so callers can treat them like a real load. Null is
// returned for an empty name or a bad source type.
Request* AssetBundleManager::LoadAsync(std::string_view file, const engine::Type& objType) {
    if (file.empty()) return nullptr;
    std::shared_ptr<Lumo3AssetInfo> entry;
    if (mPkgAssetInfosDic) {
        if (const auto* found = mPkgAssetInfosDic->find(file)) entry = *found;
    }
    if (entry) {
        if (entry->failed()) return RequestDone::New(entry, nullptr);
        if (engine::Object* obj = entry->mHandle.Target()) return RequestDone::New(entry, obj);
    } else {
        entry = AssetToAddResources(file);
    }
    return DoLoadAsync(entry, objType);
}

Request* AssetBundleManager::DoLoadAsync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo,
                                         const engine::Type& objType) {
    if (Request* active = AssetBundleWorker::FindRequest(assetInfo.get())) {
        // Each joining caller takes its own reference, to be matched by its own Release.
        active->AddRef();
        return active;
    }
    if (mForceSync) ++mForceSyncCount;
    if (mUnloadUnusedAssets) FWDebugUtil::Log("Inner UnloadUnusedAssets LoadAsync {0}", assetInfo->name);
    ++mLoadCount;
    switch (assetInfo->mSourceType) {
        case SourceType::Resources:
            return LoadResourceAsync(assetInfo, objType);
        case SourceType::AssetBundle:
            return LoadAssetBundleAsync(assetInfo);
        case SourceType::Package:
            return LoadPackageAsync(assetInfo);
    }
    FWDebugUtil::LogError("PkgBundleMgr.Load : bad source type {0} ", static_cast<int32_t>(assetInfo->mSourceType));
    return nullptr;
}

// The state chosen here is where VisitBundleRequest takes up the request: ResourcesWait,
// AssetFileWait or BundleWait, one for each kind of source.
BundleRequest* AssetBundleManager::GetBundleRequest(const std::shared_ptr<Lumo3AssetInfo>& assetInfo,
                                                    BundleRequest::State s) {
    BundleRequest* r = GetRequest<BundleRequest>(assetInfo);
    r->mIsState = s;
    return r;
}

BundleRequest* AssetBundleManager::LoadResourceAsync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo,
                                                     const engine::Type&) {
    BundleRequest* r = GetBundleRequest(assetInfo, BundleRequest::State::ResourcesWait);
    AssetBundleWorker::PostBundleRequest(r);
    return r;
}

BundleRequest* AssetBundleManager::LoadAssetBundleAsync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo) {
    BundleRequest* r = GetBundleRequest(assetInfo, BundleRequest::State::AssetFileWait);
    AssetBundleWorker::PostBundleRequest(r);
    return r;
}

Request* AssetBundleManager::LoadPackageAsync(const std::shared_ptr<Lumo3AssetInfo>& assetInfo) {
    const Lumo3AssetInfo& info = *assetInfo;
    void* pkg = info.mSourceData < mPackageInfos.size() ? mPackageInfos[info.mSourceData].handle : nullptr;
    switch (static_cast<Lumo3FileType>(info.mFileType)) {
        case Lumo3FileType::Raw: {
            RawAsset_Request* r = GetRequest<RawAsset_Request>(assetInfo);
            // The package handle and file id are filled in before posting, since the request then
            // passes to the worker.
            r->mPkg = pkg;
            r->mFileId = info.mFileData;
            AssetBundleWorker::PostDataRequest(r);
            return r;
        }
        case Lumo3FileType::AssetBundle: {
            BundleRequest* r = GetBundleRequest(assetInfo, BundleRequest::State::BundleWait);
            // An offset of zero or less means there is no bundle to open, so the request is marked
            // done and not queued.
            if (PkgFunctions::getRawFileInfo(pkg, info.mFileData) <= 0) {
                r->mAssetIsDone = true;
                return r;
            }
            AssetBundleWorker::PostBundleRequest(r);
            return r;
        }
        case Lumo3FileType::Texture2D: {
            Texture2D_Request* r = GetRequest<Texture2D_Request>(assetInfo);
            r->mPkg = pkg;
            r->mFileId = info.mFileData;
            AssetBundleWorker::PostDataRequest(r);
            return r;
        }
    }
    return RequestDone::New(assetInfo, nullptr);
}

// Returns the size, negative on failure, and leaves the buffer in raw for the caller to deal with.
// raw is cleared first so that no stale pointer remains if nothing is written.
int32_t AssetBundleManager::LoadPackageRawAsync(void* pkg, int32_t fileId, uint8_t*& raw) {
    raw = nullptr;
    return PkgFunctions::getFileContent(pkg, fileId, raw);
}

// Starts or joins an asynchronous load, then completes it at once with LoadSync. Requests that are
// not a BundleRequest, such as finished ones and package data reads, are returned as they are.
Request* AssetBundleManager::LoadAsyncBoost(std::string_view file) {
    Request* r = LoadAsync(file, engine::Object::StaticType());
    if (!r) return nullptr;
    auto* req = dynamic_cast<BundleRequest*>(r);
    if (!req) return r;
    const auto& info = req->mAssetInfo;
    if (info->mSourceType == SourceType::Package &&
        (info->mFileType == static_cast<uint8_t>(Lumo3FileType::Raw) ||
         info->mFileType == static_cast<uint8_t>(Lumo3FileType::Texture2D))) {
        return r;
    }
    // A joined load that waits on its dependencies is left to that wait: finishing it
    // here would give it a second dependency record.
    if (std::any_of(mAssetRefRequests.begin(), mAssetRefRequests.end(),
                    [req](const PrefabRefRequest* record) { return record->mSource == req; })) {
        return r;
    }
    {
        Lumo3WorkFoo scope(info->name, "LoadAsyncBoost: LoadSync");
        engine::Object* obj = LoadSync(info, engine::Object::StaticType());
        req->LoadAsset(Request::EngineObject(obj));
        req->mAssetIsDone = true;
        req->mIsState = BundleRequest::State::None;
    }
    if (AssetBundleWorker* w = AssetBundleWorker::mInstance) {
        auto& list = w->bundleRequests;
        // The request must leave the queue before it is post-processed here; otherwise the pump
        // would find it done and process it a second time. The back is tried first to save a scan.
        if (!list.empty() && list.back() == req) {
            list.pop_back();
        } else {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (*it == req) {
                    list.erase(it);
                    break;
                }
            }
        }
    }
    // If the object references other assets, this marks the request unfinished again until they
    // arrive, so even a boosted request may not be done on return. The reference LoadAsync took
    // for the caller keeps it from being disposed here.
    PostProcessBundleRequest(req);
    return r;
}

// True says the entry was accepted for keeping, not that its object is loaded yet.
bool AssetBundleManager::CacheAsync(std::string_view name) {
    if (!MarkCache(name, true)) return false;
    // The request is not kept: it is let go here and disposed once it finishes.
    if (Request* r = LoadAsync(name, engine::Object::StaticType())) r->Release();
    return true;
}

void AssetBundleManager::CacheAllAsync(std::string_view name) {
    // Results are ignored, so one file that cannot be cached does not stop the rest.
    for (const std::string& file : GetFiles(name)) CacheAsync(file);
}

}  // namespace quillon
