/*
 * Sets up the pools and drives their work over time. AssetPool::LoadCacheAsync takes a record and
 * appends it to the pending list; Update polls that list, writes each finished result into its
 * entry and recycles the record. Two routines run beside it, one sweeping the pools for idle
 * entries and one ticking the texture pool. The raw pointers in the lists refer to objects owned
 * by the pool and record stores, so teardown follows a fixed order.
 */
#include "content/AssetPoolManager.h"

#include <algorithm>

#include "app/CoroutineTool.h"
#include "content/AssetPool_SpriteAnim.h"
#include "content/AssetPool_Texture.h"
#include "content/SceneLoad.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "toolkit/ToolkitAtlas.h"

namespace quillon {

AssetPoolManager::AssetPoolManager() {
    mPoolsList.reserve(kPoolCapacity);
    mRequestsList.reserve(kRequestCapacity);
    mFreeRequests.reserve(kRequestCapacity);
}

AssetPoolManager::~AssetPoolManager() = default;

void AssetPoolManager::Init() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("AssetPoolManager");
    AssetPoolManager* mgr = go->AddComponent<AssetPoolManager>();
    mInstance = mgr;
    // InitPool reads this reference to parent a pool's holder object and to join the list, so it
    // is set before the pools are made.
    AssetPool::mOwnerMgr = mgr;
    mgr->StartCoroutine(mgr->CheckIdle());
    mgr->StartCoroutine(mgr->CheckTexture());

    auto prefabs = std::make_unique<AssetPoolX<engine::ObjectTemplate>>();
    auto materials = std::make_unique<AssetPoolX<engine::Material>>();
    auto sounds = std::make_unique<AssetPoolX<engine::AudioClip>>();
    auto textures = std::make_unique<AssetPool_Texture>();
    auto spriteAnims = std::make_unique<AssetPool_SpriteAnim>();
    mPrefabPool = prefabs.get();
    mMatrlsPool = materials.get();
    mSoundsPool = sounds.get();
    mTexturesPool = textures.get();
    mSpritesAnimPool = spriteAnims.get();
    mgr->mPools.push_back(std::move(prefabs));
    mgr->mPools.push_back(std::move(materials));
    mgr->mPools.push_back(std::move(sounds));
    mgr->mPools.push_back(std::move(textures));
    mgr->mPools.push_back(std::move(spriteAnims));
    // Lazy atlases report each material they load, so the texture pool can unload it again.
    toolkit::ToolkitAtlas::SetLazyLoadListener([](toolkit::ToolkitAtlas& atlas) {
        if (mTexturesPool) mTexturesPool->RegisterLazyAtlas(&atlas);
    });
}

void AssetPoolManager::OnDestroy() {
    // An instance other than the registered one must not tear down the shared pointers and the
    // listener.
    if (mInstance.get() != this) return;
    toolkit::ToolkitAtlas::SetLazyLoadListener(nullptr);
    for (CacheRequest* record : mRequestsList) {
        if (record->request) record->request->Release();
    }
    mRequestsList.clear();
    mFreeRequests.clear();
    mPrefabPool = nullptr;
    mMatrlsPool = nullptr;
    mSoundsPool = nullptr;
    mTexturesPool = nullptr;
    mSpritesAnimPool = nullptr;
    // A pool's destructor takes the pool out of `mPoolsList` through `mOwnerMgr`, so the pools go
    // while that reference is still set. The static pool pointers are already null by then, so
    // nobody reaches a destroyed pool through them.
    mPools.clear();
    mPoolsList.clear();
    mInstance.reset();
    AssetPool::mOwnerMgr.reset();
}

void AssetPoolManager::Clear() {
    if (mMatrlsPool) mMatrlsPool->Clear();
    if (mSoundsPool) mSoundsPool->Clear();
    if (mTexturesPool) mTexturesPool->Clear();
}

void AssetPoolManager::ResetPool() {
    AssetPoolManager* mgr = mInstance.get();
    if (!mgr) return;
    for (AssetPool* pool : mgr->mPoolsList) pool->Mgr_Reset();
    // A forgotten load would leave its entry waiting for good: it loads again on its next use.
    for (CacheRequest* record : mgr->mRequestsList) {
        // An entry that a synchronous Load finished in the meantime is Done, or Fail, and keeps
        // that state.
        if (record->cache && record->cache->IsAsync()) record->cache->mIsState = AssetPool::CacheState::None;
        mgr->FreeRequest(record);
    }
    mgr->mRequestsList.clear();
    mgr->mFreeRequests.clear();
}

AssetPoolManager::CacheRequest* AssetPoolManager::TakeRequest() {
    if (!mFreeRequests.empty()) {
        CacheRequest* record = mFreeRequests.back();
        mFreeRequests.pop_back();
        return record;
    }
    // The store owns the records one by one on the heap, so pointers to them stay valid as the
    // vector grows.
    mRequestStore.push_back(std::make_unique<CacheRequest>());
    return mRequestStore.back().get();
}

void AssetPoolManager::FreeRequest(CacheRequest* record) {
    // The record held the caller's reference on its load; the load goes back to its pool.
    if (record->request) record->request->Release();
    *record = CacheRequest{};
    mFreeRequests.push_back(record);
}

void AssetPoolManager::RemoveRequest(size_t index) {
    if (index >= mRequestsList.size()) return;
    CacheRequest* record = mRequestsList[index];
    mRequestsList.erase(mRequestsList.begin() + static_cast<std::ptrdiff_t>(index));
    FreeRequest(record);
}

void AssetPoolManager::CompleteRequests() {
    for (size_t i = 0; i < mRequestsList.size();) {
        CacheRequest* record = mRequestsList[i];
        if (!record->request->IsDone()) {
            ++i;
            continue;
        }
        // The entry and the asset are taken out first, because RemoveRequest releases the request
        // and wipes the record. `i` does not advance after a removal: with A, B, C pending and B
        // done, C moves to index 1 and is looked at next.
        AssetPool::CachePtr cache = std::move(record->cache);
        engine::Object* asset = record->request->asset();
        RemoveRequest(i);
        if (!asset) {
            cache->mIsState = AssetPool::CacheState::Fail;
        } else {
            cache->asset = asset;
            cache->mIsState = AssetPool::CacheState::Done;
            cache->tick = AssetPool::Now();
        }
    }
}

void AssetPoolManager::Update() {
    if (!mRequestsList.empty()) CompleteRequests();
    if (mSpritesAnimPool) mSpritesAnimPool->Tick();
}

engine::Routine AssetPoolManager::CheckIdle() {
    while (mPoolsList.empty()) co_yield engine::WaitForSeconds(kNoPoolWait);
    size_t poolIndex = 0;
    for (;;) {
        int32_t index = 0;
        // The unsafe check is repeated before every step, since a scene load may begin between two
        // of them. The pool's remaining entries are then left for the next pass, which starts
        // again at index 0.
        while (poolIndex < mPoolsList.size() && !SceneLoad::IsAssetUnsafe()) {
            index = mPoolsList[poolIndex]->Mgr_CheckIdle(index);
            if (index < 0) break;
            co_yield nullptr;
        }
        const size_t count = std::max<size_t>(mPoolsList.size(), 1);
        if (!mPoolWait || count != mPoolWaitCount) {
            // Five pools give 60 / 5 = 12 s, clamped to 10; twenty would give 3 s. The wait object
            // is kept and made anew only when the number of pools changes.
            mPoolWait.emplace(std::clamp(kSweepSpread / static_cast<float>(count), kMinPoolWait, kMaxPoolWait));
            mPoolWaitCount = count;
        }
        co_yield *mPoolWait;
        if (++poolIndex < mPoolsList.size()) continue;
        // A full pass: the engine itself unloads what nothing uses any more. The managed
        // heap's full collection that follows has nothing to collect here.
        engine::Resources::UnloadUnusedAssets();
        co_yield CoroutineTool::waitForEndOfFrame;
        poolIndex = 0;
    }
}

engine::Routine AssetPoolManager::CheckTexture() {
    while (mPoolsList.empty()) co_yield engine::WaitForSeconds(kNoPoolWait);
    for (;;) {
        co_yield CoroutineTool::waitForEndOfFrame;
        // The pointer is read afresh each frame, because OnDestroy sets it to null.
        if (mTexturesPool) mTexturesPool->Tick();
    }
}

}  // namespace quillon
