// The request pump of AssetBundleManager: a posted unload of unreferenced assets,
// the engine-side loads advanced through their states within a budget, loads waiting
// for the assets they reference, and the per-object value cache.
#include <exception>

#include "app/FWDebugUtil.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/MaterialRef.h"
#include "content/PkgFunctions.h"
#include "content/PrefabRef.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace quillon {
namespace {

// Drives queued loads forward a little per call of DoUpdateRequests. A posted unload comes first
// and, once running, suspends the rest. Then bundle requests move through their states, and a
// finished one either commits its object or, if that object references other assets, becomes a
// PrefabRefRequest that waits for them. Those records are checked next and commit their source
// once their loads are done. Last, value cache records that have been idle too long are recycled.
// The request queue and active table live in AssetBundleWorker, while the waiting records and
// cache lists belong to AssetBundleManager.
constexpr int32_t cBundleBudgetStarting = 100;
constexpr int32_t cBundleBudgetRunning = 10;
constexpr int32_t cRefBudgetStarting = 100;
constexpr int32_t cRefBudgetRunning = 2;
// Used once the app has started and more than cRefBacklog records still wait, so a long queue
// drains faster than the usual two per pump.
constexpr int32_t cRefBudgetBacklog = 5;
constexpr size_t cRefBacklog = 20;
constexpr size_t cPriorityNormalFrom = 20;
constexpr size_t cPriorityHighFrom = 30;

using State = BundleRequest::State;

// Reads the object from a finished operation. A load of a whole bundle may have no single asset,
// in which case the first non-null entry of the list is taken. Null means the load produced
// nothing.
engine::Object* ResultOf(const engine::AsyncOperation& op) {
    if (auto* r = dynamic_cast<const engine::ResourceRequest*>(&op)) return r->asset();
    if (auto* r = dynamic_cast<const engine::AssetBundleRequest*>(&op)) {
        if (r->asset()) return r->asset();
        for (const auto& obj : r->allAssets()) {
            if (obj) return obj.get();
        }
    }
    return nullptr;
}

// Takes `t` out of the recently-used list; its own links are left for the caller.
void Unlink(ObjectValueCache* t, ObjectValueCache*& head, ObjectValueCache*& tail) {
    // A missing neighbour means the record is at an end, so head or tail moves instead. With A, B,
    // C, taking out A makes B the head with no prev; taking out a sole record leaves both ends
    // null.
    if (t->prev) t->prev->next = t->next; else head = t->next;
    if (t->next) t->next->prev = t->prev; else tail = t->prev;
}

std::string ReplaceAssetWithMat(const std::string& name) {
    static constexpr std::string_view kAsset = ".asset";
    std::string out = name;
    const size_t at = out.find(kAsset);
    // Replaces the first match: "fx/glow.asset" becomes "fx/glow.mat". A name without the
    // extension comes back unchanged, which the caller tests for.
    if (at != std::string::npos) out.replace(at, kAsset.size(), ".mat");
    return out;
}

// Releases a dependency record's loads and returns it to its pool.
void RecycleRecord(PrefabRefRequest* record) {
    record->Clear();
    // Balances the reference LoadAsync gave for each dependency. The list must be empty before the
    // record goes back to the pool, or its next user would wait on these requests and release them
    // again.
    for (Request* r : record->mRequests) r->Release();
    record->mRequests.clear();
    AssetBundleManager::mCacheAssetRefRequests().Put(record);
}

}  // namespace

// Answers from the startup flag, not from the queues: it stays true until the app has started, and
// selects the larger budgets and high thread priority.
bool AssetBundleManager::IsAnyLoading() { return !GameGlobal::IsAppStarted; }

CacheList<PrefabRefRequest>& AssetBundleManager::mCacheAssetRefRequests() {
    static CacheList<PrefabRefRequest> list(20);
    return list;
}

void AssetBundleManager::UnloadUnusedAssets() {
    // Nothing is unloaded here. DoUpdateRequests does the work, and posts made before it finishes
    // merge into a single unload.
    mPostUnloadUnusedAssets = true;
    FWDebugUtil::LogNote("[PkgBundleMgr]UnloadUnusedAssets post");
}

// Runs one pump step. While loads are active a posted unload waits and the pump goes on, so that
// they can finish. Once the engine's unload has begun, the pump returns early until it is done,
// and no queued load advances meanwhile.
void AssetBundleManager::DoUpdateRequests() {
    while (mPostUnloadUnusedAssets) {
        if (!mUnloadUnusedAssets) {
            if (RequestCount() > 0) break;
            // Cached values are let go first, so that the cache does not hold on to assets the
            // engine is about to check for use.
            ClearCacheValue();
            mUnloadUnusedAssets = engine::Resources::UnloadUnusedAssets();
            FWDebugUtil::Log("Resources.UnloadUnusedAssets, wait");
        }
        if (!mUnloadUnusedAssets->isDone()) return;
        mUnloadUnusedAssets.reset();
        mPostUnloadUnusedAssets = false;
        FWDebugUtil::Log("Resources.UnloadUnusedAssets, done");
    }
    // An exception ends this step but not the pump: it is logged, the remaining updates are
    // skipped, and the next call starts again from the queues as they stand.
    try {
        UpdateBundleRequest();
        UpdateAssetRefRequest();
        UpdateValueCache();
    } catch (...) {
        FWDebugUtil::LogError("PkgBundleMgr.UpdateRequests error : {0}",
                              FWDebugUtil::ExceptionText(std::current_exception()));
    }
}

// Advances a request by one state. True means the operation just started is already done, so the
// caller should visit again at once. False means either that there is something to wait for or
// that the request has finished, which the caller learns from IsDone.
bool AssetBundleManager::VisitBundleRequest(BundleRequest* req) {
    const auto& info = req->mAssetInfo;
    switch (req->mIsState) {
        case State::None:
            return false;
        case State::ResourcesWait: {
            // With forced synchronous loading the whole load happens within this visit. The state
            // stays as it was, but the done mark makes the caller remove the request, so it is not
            // visited again.
            if (mForceSync) {
                LoadRequestSync(req, info, "[Boost sync]BundleRequest.State.ResourcesWait");
                return false;
            }
            Lumo3WorkFoo scope(info->name, "BundleRequest.State.ResourcesWait");
            req->mAssetReq = engine::Resources::LoadAsync(info->name);
            req->mIsState = State::ResourcesLoad;
            return req->mAssetReq->isDone();
        }
        case State::ResourcesLoad:
            if (req->mAssetReq && req->mAssetReq->isDone()) {
                req->LoadAsset(ResultOf(*req->mAssetReq));
                req->mAssetIsDone = true;
            }
            return false;
        case State::BundleWait: {
            if (mForceSync) {
                LoadRequestSync(req, info, "[Boost sync]BundleRequest.State.BundleWait");
                return false;
            }
            Lumo3WorkFoo scope(info->name, "BundleRequest.State.BundleWait");
            // A null result means the package index or file offset was unusable. No bundle was
            // registered as loaded in that case, so there is nothing to undo.
            req->mBundleReq = LoadAssetBundleInPkgAsync(*info);
            req->mIsState = State::BundleCreate;
            if (!req->mBundleReq) {
                // Nothing to open: the load ends with no object.
                req->mAssetIsDone = true;
                return false;
            }
            return req->mBundleReq->isDone();
        }
        case State::BundleCreate:
            if (req->mBundleReq && req->mBundleReq->isDone()) {
                engine::AssetBundle* bundle = req->mBundleReq->assetBundle();
                if (!bundle) {
                    req->mAssetIsDone = true;
                    // Opening failed after LoadAssetBundleInPkgAsync had registered the bundle as
                    // loaded, so that record is withdrawn.
                    OnAssetBundleUnload(*info);
                    return false;
                }
                Lumo3WorkFoo scope(info->name, "BundleRequest.State.BundleCreate");
                req->mAssetReq = bundle->LoadAllAssetsAsync();
                req->mIsState = State::BundleLoad;
                return req->mAssetReq->isDone();
            }
            return false;
        case State::BundleLoad:
            if (req->mAssetReq && req->mAssetReq->isDone()) {
                req->mAssetIsDone = true;
                // The object is taken over before the bundle closes. Unload(false) then frees the
                // bundle but leaves the loaded objects alive.
                req->LoadAsset(ResultOf(*req->mAssetReq));
                if (req->mBundleReq) {
                    if (engine::AssetBundle* bundle = req->mBundleReq->assetBundle()) bundle->Unload(false);
                }
                OnAssetBundleUnload(*info);
            }
            return false;
        case State::AssetFileWait: {
            if (mForceSync) {
                LoadRequestSync(req, info, "[Boost sync]BundleRequest.State.AssetWait");
                return false;
            }
            Lumo3WorkFoo scope(info->name, "BundleRequest.State.AssetWait");
            engine::AssetBundle* bundle = nullptr;
            std::string path;
            if (info->mSourceData < mAssetBundleInfos.size()) {
                AssetBundleInfo& b = mAssetBundleInfos[info->mSourceData];
                bundle = b.bundle.get();
                const auto index = static_cast<size_t>(info->mFileData);
                if (index < b.mAssetNames.size()) path = b.mAssetNames[index];
            }
            req->mIsState = State::AssetFileLoad;
            // A bad bundle index, a bundle that is not open or an unknown asset index all end the
            // load with no object. The bundle itself is not unloaded in this path, since it
            // belongs to mAssetBundleInfos and can serve other names.
            if (!bundle || path.empty()) {
                req->mAssetIsDone = true;
                return false;
            }
            req->mAssetReq = bundle->LoadAssetAsync(path);
            return req->mAssetReq->isDone();
        }
        case State::AssetFileLoad:
            if (req->mAssetReq && req->mAssetReq->isDone()) {
                req->mAssetIsDone = true;
                req->LoadAsset(ResultOf(*req->mAssetReq));
            }
            return false;
    }
    return false;
}

// Spends a budget of visits, not of finished loads. v starts at 1 and is tested after the visit,
// so a budget of 10 gives exactly 10 visits. A request that asks to be visited again keeps its
// place and uses up another one.
void AssetBundleManager::UpdateBundleRequest() {
    AssetBundleWorker* w = AssetBundleWorker::mInstance;
    if (!w) return;
    auto& list = w->bundleRequests;
    const int32_t n = IsAnyLoading() ? cBundleBudgetStarting : cBundleBudgetRunning;
    size_t p = 0;
    int32_t v = 1;
    while (p < list.size()) {
        BundleRequest* req = list[p];
        const bool again = VisitBundleRequest(req);
        if (!again) {
            if (req->IsDone()) {
                // mLoadCount is not a count of assets: DoLoadAsync adds one at the start and this
                // adds one at the end, so a queued load adds 2, or 3 if LoadSync ran in between.
                ++mLoadCount;
                // Removal comes before post-processing, which can dispose of the request and can
                // queue loads for its dependencies, changing this list. p stays put because the
                // next request has moved into its place.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(p));
                PostProcessBundleRequest(req);
            } else {
                engine::ThreadPriority priority = engine::ThreadPriority::High;
                if (!IsAnyLoading()) {
                    // After startup the priority follows the queue length: 19 requests give
                    // BelowNormal, 20 to 29 Normal, and 30 or more High.
                    if (list.size() < cPriorityNormalFrom) {
                        priority = engine::ThreadPriority::BelowNormal;
                    } else if (list.size() < cPriorityHighFrom) {
                        priority = engine::ThreadPriority::Normal;
                    }
                }
                engine::Application::set_backgroundLoadingPriority(priority);
                ++p;
            }
        }
        if (v >= n) break;
        ++v;
    }
}

// Only fills the request and marks it done. Removing it from the queue and committing the object
// are left to UpdateBundleRequest.
void AssetBundleManager::LoadRequestSync(BundleRequest* req, const std::shared_ptr<Lumo3AssetInfo>& assetInfo,
                                         const char* opName) {
    Lumo3WorkFoo scope(assetInfo->name, opName);
    engine::Object* obj = LoadSync(assetInfo, engine::Object::StaticType());
    req->LoadAsset(obj);
    req->mAssetIsDone = true;
}

std::shared_ptr<engine::AssetBundleCreateRequest> AssetBundleManager::LoadAssetBundleInPkgAsync(
    const Lumo3AssetInfo& assetInfo) {
    if (assetInfo.mSourceData >= mPackageInfos.size()) return nullptr;
    const PackageInfo& pkg = mPackageInfos[assetInfo.mSourceData];
    const int32_t offset = PkgFunctions::getRawFileInfo(pkg.handle, assetInfo.mFileData);
    if (offset <= 0) return nullptr;
    // Both offsets are widened to 64 bits before being added, as in LoadPackage, so a large
    // package cannot overflow the sum.
    auto op = engine::AssetBundle::LoadFromFileAsync(pkg.fileUri,
                                                     static_cast<uint64_t>(offset) + static_cast<uint64_t>(pkg.offset));
    OnAssetBundleLoad(assetInfo);
    return op;
}

// Marks presence by name and does not count: loading twice still leaves a single mark, which one
// unload removes.
void AssetBundleManager::OnAssetBundleLoad(const Lumo3AssetInfo& info) { mAssetBundlesLoaded[info.name] = 1; }

void AssetBundleManager::OnAssetBundleUnload(const Lumo3AssetInfo& info) { mAssetBundlesLoaded.erase(info.name); }

// Ends a load whose object has arrived, or hands it over to a dependency record. In the second
// case the done mark is taken back and the entry stays active, so holders keep waiting and new
// callers join this request.
void AssetBundleManager::PostProcessBundleRequest(BundleRequest* req) {
    if (AddAssetRefRequest(req)) {
        req->mAssetIsDone = false;
        return;
    }
    if (AssetBundleWorker* w = AssetBundleWorker::mInstance) w->activeRequests.erase(req->mAssetInfo.get());
    if (req->mAssetInfo) req->mAssetObj = req->mAssetInfo->Commit(req->mAssetObj.get());
    // The request may be gone after this call, so it must come last.
    req->DisposeIfUnheld();
}

// Starts the loads an object depends on and queues a record that waits for them. False means there
// is nothing to wait for and the caller must finish the request itself.
bool AssetBundleManager::AddAssetRefRequest(BundleRequest* req) {
    engine::Object* obj = req->asset();
    if (!obj || !req->mAssetInfo) return false;
    Lumo3AssetInfo& info = *req->mAssetInfo;
    info.VerifyLoadType(obj);
    PrefabRefRequest* record = nullptr;
    // Captures record by reference, so it may be called only after a record has been taken from
    // the pool. Names for which LoadAsync gives no request, such as empty ones, are skipped.
    auto add = [&](const std::string& name) {
        if (Request* r = LoadAsync(name, engine::Object::StaticType())) record->mRequests.push_back(r);
    };
    switch (info.mLoadType) {
        case LoadType::MaterialRef: {
            auto* ref = dynamic_cast<MaterialRef*>(obj);
            if (!ref) return false;
            // Taken only after the cast has succeeded, so the early return above has no record to
            // give back.
            record = mCacheAssetRefRequests().Get();
            if (!ref->m_Material) {
                // A reference named without ".asset" would wait on its own load.
                const std::string mat = ReplaceAssetWithMat(info.name);
                if (mat != info.name) add(mat);
            }
            for (const auto& pair : ref->m_Textures) add(pair.mValue);
            break;
        }
        case LoadType::PrefabRef: {
            // A template, or a scene object carrying the list.
            std::vector<std::string> names;
            if (!PrefabRef::DependencyNames(obj, names)) return false;
            record = mCacheAssetRefRequests().Get();
            for (const std::string& name : names) add(name);
            break;
        }
        default:
            return false;
    }
    // Dependencies already in memory still count here, because LoadAsync gives a finished request
    // for them. The list is empty only if no request was obtained at all.
    if (record->mRequests.empty()) {
        mCacheAssetRefRequests().Put(record);
        return false;
    }
    record->mIndex = 0;
    record->mSource = req;
    record->mAssetRef = obj;
    mAssetRefRequests.push_back(record);
    return true;
}

void AssetBundleManager::UpdateAssetRefRequest() {
    int32_t c = 0;
    size_t i = 0;
    while (i < mAssetRefRequests.size()) {
        PrefabRefRequest* record = mAssetRefRequests[i];
        bool allDone = true;
        // Starts at the first load that was unfinished last time. With five loads of which the
        // first three are done, mIndex becomes 3 and the next check skips those three.
        for (size_t k = static_cast<size_t>(record->mIndex); k < record->mRequests.size(); ++k) {
            if (!record->mRequests[k]->IsDone()) {
                record->mIndex = static_cast<int32_t>(k);
                allDone = false;
                break;
            }
        }
        if (!allDone) {
            ++i;
            continue;
        }
        // The record leaves the list before Commit, so an exception there cannot cause it to be
        // processed twice. i is not advanced, as the next record now sits at that position.
        mAssetRefRequests.erase(mAssetRefRequests.begin() + static_cast<std::ptrdiff_t>(i));
        BundleRequest* source = record->mSource;
        source->mAssetIsDone = true;
        if (AssetBundleWorker* w = AssetBundleWorker::mInstance) w->activeRequests.erase(source->mAssetInfo.get());
        try {
            if (source->mAssetInfo) source->mAssetObj = source->mAssetInfo->Commit(source->asset());
        } catch (...) {
            FWDebugUtil::LogError("PrefabRef error : {0}", FWDebugUtil::ExceptionText(std::current_exception()));
        }
        // Dependencies are released only after the source has been committed, so their requests
        // stay held up to that point.
        RecycleRecord(record);
        source->DisposeIfUnheld();
        ++c;
        // Recomputed after each completion from the records still waiting. With 22 ready ones, the
        // first leaves 21 and a budget of 5; the second leaves 20, the budget drops to 2, and the
        // pass stops.
        const int32_t budget = IsAnyLoading()                            ? cRefBudgetStarting
                               : mAssetRefRequests.size() <= cRefBacklog ? cRefBudgetRunning
                                                                         : cRefBudgetBacklog;
        if (c >= budget) break;
    }
}

void AssetBundleManager::ClearAssetRefRequests() {
    // Lets go of the records and the loads they hold. The source requests are neither committed
    // nor marked done here.
    for (PrefabRefRequest* record : mAssetRefRequests) RecycleRecord(record);
    mAssetRefRequests.clear();
}

// Finds or creates the record for an object and moves it to the tail with the current frame, which
// keeps the list ordered from longest idle at the head to latest used. A null object is accepted
// and gets a record with an empty name.
ObjectValueCache* AssetBundleManager::GetValueCache(engine::Object* obj) {
    ObjectValueCache* t = nullptr;
    auto it = objectValueCache.find(obj);
    if (it != objectValueCache.end()) {
        t = it->second;
        Unlink(t, objectValueCacheHead, objectValueCacheTail);
    } else {
        if (objectValueCacheFree) {
            t = objectValueCacheFree;
            // Free records are chained through next, so the link must be read before the code
            // below resets it.
            objectValueCacheFree = t->next;
        } else {
            t = new ObjectValueCache();
        }
        t->asset = obj;
        t->key = obj;
        t->name = obj ? obj->name() : std::string();
        objectValueCache[obj] = t;
    }
    t->frame = engine::Time::frameCount();
    t->next = nullptr;
    t->prev = objectValueCacheTail;
    if (objectValueCacheTail) objectValueCacheTail->next = t; else objectValueCacheHead = t;
    objectValueCacheTail = t;
    return t;
}

// Empties a record and puts it on the free list instead of deleting it. A pointer kept from
// GetValueCache therefore still points to memory, but that record may soon serve another object.
void AssetBundleManager::FreeValueCache(ObjectValueCache* t) {
    if (!t) return;
    Unlink(t, objectValueCacheHead, objectValueCacheTail);
    // Uses the key, so it has to run before the key is cleared.
    objectValueCache.erase(t->key);
    t->key = nullptr;
    t->asset.reset();
    t->name.clear();
    t->data.reset();
    t->prev = nullptr;
    t->next = objectValueCacheFree;
    objectValueCacheFree = t;
}

void AssetBundleManager::ClearCacheValue() {
    while (objectValueCacheHead) FreeValueCache(objectValueCacheHead);
    objectValueCache.clear();
}

void AssetBundleManager::UpdateValueCache() {
    // Swept in every pump frame, also after a gap, so records are always let go once idle.
    const int32_t now = engine::Time::frameCount();
    objectValueCacheFrame = now;
    // The head has been idle longest, so the sweep can stop at the first record that is recent
    // enough. A record last used in frame 100 goes once the frame count reaches 100 plus
    // cValueCacheFrames.
    while (objectValueCacheHead && now - objectValueCacheHead->frame >= cValueCacheFrames) {
        FreeValueCache(objectValueCacheHead);
    }
}

}  // namespace quillon
