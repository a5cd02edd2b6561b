// The sprite pool, on the scene object "AssetPoolSprite" at the top of the scene: sprite
// atlases by name, each an object template under "addons/atlas/" carrying a
// PackedSpriteSheet. An atlas loads on first use (its one instance parked, inactive, under
// the pool's object) and is forgotten after more than 200000 ms without use; a sweep every
// 33 s forgets at most one. A missing atlas is tried again on every use. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "tween/Tween.h"
#include "ui/PackedSpriteSheet.h"

namespace quillon {

class AssetPoolSprite final : public engine::Behaviour {
    ENGINE_TYPE(AssetPoolSprite, engine::Behaviour, "")
public:
    // One atlas.
    struct TPSpriteData {
        int32_t mTick = 0;  // tick count of the last use, in ms
        engine::Ref<PackedSpriteSheet> mSprites;
        engine::Ref<engine::GameObject> mGameObject;  // the atlas template's parked instance
    };

    static constexpr std::string_view kAtlasFolder = "addons/atlas/";
    static constexpr size_t kAtlasCapacity = 10;
    static constexpr int32_t kAtlasLifeMs = 200000;
    static constexpr float kSweepSeconds = 33;

    static inline engine::Ref<AssetPoolSprite> mInstance;

    std::unordered_map<std::string, TPSpriteData, PackedSpriteSheet::NameHash, std::equal_to<>> mTPSpritesDic;
    int32_t mFramesLifeCache = kAtlasLifeMs;

    // Once: the pool's object and its endless 33-s sweep timer.
    static void Init();
    // The sprite of that name in atlas `file`; null (with warnings when the atlas is missing).
    static engine::Sprite* GetSprite(std::string_view file, std::string_view spriteName);
    // The atlas `file`, loaded when it has none; null when it does not load.
    PackedSpriteSheet* GetAtlas(std::string_view file);
    // Forgets the first atlas unused for more than `mFramesLifeCache` ms.
    void DoUpdateQueue();

    AssetPoolSprite();

protected:
    void OnDestroy() override;

private:
    void LoadAtlas(TPSpriteData& record, std::string_view file);

    tween::Tween mSweep;
};

}  // namespace quillon
