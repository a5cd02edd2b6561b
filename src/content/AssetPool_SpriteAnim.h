// The sprite-animation pool: the asset pool of animation clips. A sprite animation asks
// it to play a clip by name; the pool finds the clip under "SpritesList/", loads it
// asynchronously and plays it at once when it is loaded and nothing waits before it, or
// queues the play on the animation's request list and performs it in the first frame
// after the clip has loaded, in the order the plays were asked for. Clip entries are kept
// by (character id, clip name); a name the content lacks is logged once per pair and
// remembered as missing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/AssetPoolX.h"
#include "content/CacheList.h"
#include "engine/AnimationClip.h"

namespace quillon {

class SpriteAnim;

class AssetPool_SpriteAnim final : public AssetPoolX<engine::AnimationClip> {
public:
    // One queued play.
    struct Request {
        std::string Source;  // the clip name
        float Speed = 1;
        CachePtr mCache;
    };
    // An animation's queued plays, which it owns while they wait.
    using RequestList = std::vector<std::unique_ptr<Request>>;

    static constexpr size_t kSpritesCapacity = 20;
    static constexpr size_t kRequestsCapacity = 20;
    static constexpr size_t kCachesCapacity = 100;
    static constexpr size_t kNamesCapacity = 200;

    std::vector<engine::Ref<SpriteAnim>> mSpritesList;  // animations with queued plays, each once
    CacheList<Request> mFreeRequests{kRequestsCapacity};
    // Clip entries by key; a null entry records that the clip does not exist.
    std::unordered_map<uint64_t, CachePtr> mCachesDic;
    std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> mAniNamesDic;
    uint32_t mSeed = 0;  // the last name id handed out

    AssetPool_SpriteAnim();
    ~AssetPool_SpriteAnim() override;

    // The key of a clip name's id for a character: the character id in the high 32 bits,
    // the name id in the low 32, so no two pairs share a key.
    static uint64_t ClipKey(int32_t charId, uint32_t nameId);
    // "SpritesList/<clipname>" when the catalogue holds it; otherwise logged, nothing.
    std::optional<std::string> GetUri(std::string_view clipname);
    // The clip entry of `name` for the animation's character, loaded asynchronously from
    // the content `source` names on first use; null for a clip the content lacks.
    const CachePtr& Get(SpriteAnim* animator, std::string_view name, std::string_view source);
    // The synchronous form; a clip loaded for an unknown key is not kept under it.
    engine::AnimationClip* Load(SpriteAnim* animator, std::string_view source);
    // Plays or queues `clipname` on the animation; false for a missing clip.
    bool Play(SpriteAnim* animator, std::string_view clipname, float speed);
    // Performs the queued plays whose clips have finished loading.
    void Tick();
    void FreeRequest(std::unique_ptr<Request> req);
    void ClearRequestsList(SpriteAnim* animator);
    void Mgr_Reset() override;

private:
    uint32_t NameId(std::string_view name);
    std::unique_ptr<Request> TakeRequest();
};

}  // namespace quillon
