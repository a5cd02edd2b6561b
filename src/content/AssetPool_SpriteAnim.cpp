/*
 * Resolves a clip name for a character to a cache entry, then plays the clip at once or queues the
 * play. Play asks Get for the entry, and Get files each first lookup in mCachesDic, even one that
 * finds nothing. If the play has to wait, a Request goes on the animator's own list and the
 * animator goes on mSpritesList, which Tick walks to perform what has become ready. Requests are
 * recycled through mFreeRequests, so a request is either on an animator's list or parked there
 * between uses.
 */
#include "content/AssetPool_SpriteAnim.h"

#include <algorithm>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"
#include "ui/SpriteAnim.h"

namespace quillon {
namespace {
const std::string kClipFolder = "SpritesList/";

engine::AnimationClip* AsClip(const AssetPool::CachePtr& cache) {
    engine::Object* obj = cache ? cache->asset.get() : nullptr;
    return obj && obj->GetType().IsAssignableTo(engine::AnimationClip::StaticType())
               ? static_cast<engine::AnimationClip*>(obj)
               : nullptr;
}
}  // namespace

AssetPool_SpriteAnim::AssetPool_SpriteAnim() {
    mSpritesList.reserve(kSpritesCapacity);
    mCachesDic.reserve(kCachesCapacity);
    mAniNamesDic.reserve(kNamesCapacity);
}

AssetPool_SpriteAnim::~AssetPool_SpriteAnim() = default;

// Character 3 with name id 7 gives 0x0000000300000007; a negative character id fills the high half
// with its unsigned bit pattern and leaves the name id untouched.
uint64_t AssetPool_SpriteAnim::ClipKey(int32_t charId, uint32_t nameId) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(charId)) << 32) | nameId;
}

// Ids start at 1 and are never reused, because the seed is raised before it is stored. The names
// outlive Mgr_Reset, so a name keeps its id across resets.
uint32_t AssetPool_SpriteAnim::NameId(std::string_view name) {
    if (auto it = mAniNamesDic.find(name); it != mAniNamesDic.end()) return it->second;
    mAniNamesDic.emplace(std::string(name), ++mSeed);
    return mSeed;
}

std::optional<std::string> AssetPool_SpriteAnim::GetUri(std::string_view clipname) {
    std::string path = kClipFolder + std::string(clipname);
    if (AssetBundleManager::Exists(path)) return path;
    FWDebugUtil::LogError("没有找到动画, {0}目录=>{1}", clipname, path);
    return std::nullopt;
}

// The returned reference points into mCachesDic. Growth of the map leaves it valid, but the clear
// in Mgr_Reset does not, so copy the pointer to keep it longer.
const AssetPool::CachePtr& AssetPool_SpriteAnim::Get(SpriteAnim* animator, std::string_view name,
                                                     std::string_view source) {
    if (!animator) return kNoCache;
    const uint64_t key = ClipKey(animator->mCharID, NameId(name));
    // A null entry counts as found, so a missing clip is neither searched for nor logged again.
    if (auto it = mCachesDic.find(key); it != mCachesDic.end()) {
        // Renews the entry's use, or loads it again after the pool let it go.
        if (it->second) it->second->LoadAsync();
        return it->second;
    }
    CachePtr value;
    if (std::optional<std::string> uri = GetUri(source)) value = LoadAsync(*uri);
    return mCachesDic.emplace(key, std::move(value)).first->second;
}

// The source serves as the name too, so an entry that Get filed under a different name is not
// found here.
engine::AnimationClip* AssetPool_SpriteAnim::Load(SpriteAnim* animator, std::string_view source) {
    if (!animator) return nullptr;
    const uint64_t key = ClipKey(animator->mCharID, NameId(source));
    if (auto it = mCachesDic.find(key); it != mCachesDic.end()) {
        const CachePtr& cache = it->second;
        if (!cache) return nullptr;
        // An entry still loading, or holding no load at all, is loaded synchronously now; in other
        // states its asset is taken as it is, and AsClip turns a missing one into null.
        if (cache->IsAsync() || cache->mIsState == CacheState::None) cache->Load();
        return AsClip(cache);
    }
    std::optional<std::string> uri = GetUri(source);
    return uri ? AsClip(AssetPool::Load(*uri)) : nullptr;
}

std::unique_ptr<AssetPool_SpriteAnim::Request> AssetPool_SpriteAnim::TakeRequest() {
    return std::unique_ptr<Request>(mFreeRequests.Get());
}

void AssetPool_SpriteAnim::FreeRequest(std::unique_ptr<Request> req) {
    if (!req) return;
    // The cache reference is dropped before parking, so an idle request does not keep a clip entry
    // alive. Source and Speed may stay stale because Play overwrites them.
    req->mCache.reset();
    mFreeRequests.Put(req.release());
}

bool AssetPool_SpriteAnim::Play(SpriteAnim* animator, std::string_view clipname, float speed) {
    if (!animator) return false;
    const CachePtr& cache = Get(animator, clipname, clipname);
    // A clip whose load failed is queued too: the next tick consumes the play without
    // playing it, as it does for a load that fails while plays wait.
    if (!cache) return false;
    // A loaded clip still has to queue when earlier plays wait, otherwise it would overtake them.
    if (cache->IsDone() && !animator->HaveAnimationRequest()) {
        engine::AnimationClip* clip = AsClip(cache);
        if (!clip) return false;
        animator->Play(clip, speed);
        return true;
    }
    std::unique_ptr<Request> req = TakeRequest();
    req->Source = clipname;
    req->Speed = speed;
    req->mCache = cache;
    if (!animator->mAniRequestsList) {
        animator->mAniRequestsList = std::make_unique<RequestList>();
        animator->mAniRequestsList->reserve(SpriteAnim::kRequestsCapacity);
    }
    animator->mAniRequestsList->push_back(std::move(req));
    // Tick must visit an animator once per pass, so one with several queued plays is listed a
    // single time.
    if (std::find(mSpritesList.begin(), mSpritesList.end(), animator) == mSpritesList.end()) {
        mSpritesList.emplace_back(animator);
    }
    return true;
}

void AssetPool_SpriteAnim::Tick() {
    for (size_t i = 0; i < mSpritesList.size();) {
        SpriteAnim* animator = mSpritesList[i].get();
        if (!animator || !animator->HaveAnimationRequest()) {
            // Erasing moves the next animator into slot i, so the index stays where it is.
            mSpritesList.erase(mSpritesList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        RequestList& list = *animator->mAniRequestsList;
        while (!list.empty()) {
            // The first unfinished load blocks everything behind it. With A loading and B loaded,
            // nothing plays; once A is done, the same tick plays A and then B.
            if (list.front()->mCache->IsAsync()) break;
            std::unique_ptr<Request> req = std::move(list.front());
            list.erase(list.begin());
            engine::AnimationClip* clip = AsClip(req->mCache);
            // Clip and speed are read out first, because FreeRequest drops the cache reference and
            // hands the request back for reuse.
            const float speed = req->Speed;
            FreeRequest(std::move(req));
            // A failed load is consumed without a play.
            if (clip) animator->Play(clip, speed);
        }
        ++i;
    }
}

void AssetPool_SpriteAnim::ClearRequestsList(SpriteAnim* animator) {
    if (!animator || !animator->mAniRequestsList) return;
    for (std::unique_ptr<Request>& req : *animator->mAniRequestsList) FreeRequest(std::move(req));
    // The loop leaves null pointers behind, which Tick would dereference, so the list has to be
    // emptied. The vector itself stays with the animator for later plays.
    animator->mAniRequestsList->clear();
}

void AssetPool_SpriteAnim::Mgr_Reset() {
    mSpritesList.clear();
    mFreeRequests.Clear();
    mCachesDic.clear();
    AssetPool::Mgr_Reset();
}

}  // namespace quillon
