// The texture pool: an asset pool of textures whose entries live 100000 ms, which also
// unloads two kinds of textures actively instead of leaving them to the engine's unload of
// unused assets: textures whose names lazy texture widgets offer when they give them up
// (`Add`), and the materials and textures of lazy toolkit atlases that no active draw call
// draws with (`RegisterLazyAtlas`). Its tick runs at the end of every frame but acts at
// most once per 300 frames, never while content loads or a load has started since the
// last tick, and does one action at a time. Atlases are held weakly. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/AssetPoolX.h"
#include "engine/Texture2D.h"
#include "toolkit/ToolkitAtlas.h"

namespace quillon {

class AssetPool_Texture final : public AssetPoolX<engine::Texture2D> {
public:
    using AtlasRef = engine::Ref<toolkit::ToolkitAtlas>;

    // The atlases of one texture during a lazy-atlas pass.
    struct UnloadToolkitAtlas {
        AtlasRef mAtlas;                 // the first registered atlas with this texture
        std::vector<AtlasRef> mAtlases;  // further atlases with the same texture
        bool mUnload = true;             // false once an active draw call shows the texture

        void AddAtlas(const AtlasRef& atlas);
        void DontUnload() { mUnload = false; }
        AtlasRef GetAtlasThenClear();
        std::vector<AtlasRef> GetAtlasesThenClear();
    };

    static constexpr int32_t kTextureLifeMs = 100000;
    static constexpr int32_t mDelayConst = 300;
    static constexpr int32_t mDelayReduce = 40;
    static constexpr size_t mUsingMapCount = 5;
    static constexpr size_t kAssetsCapacity = 50;
    static constexpr size_t kAtlasCapacity = 10;

    std::vector<std::string> mAllAssets;  // offered names, each once, newest last
    std::vector<AtlasRef> mAllWeakAtlas;  // registered lazy atlases, in registration order
    int32_t mLoadCount = 0;
    int32_t mDrawCallIndex = 0;
    int32_t mDirtyFrame = 0;
    int32_t mDelay = mDelayConst;
    static inline std::unordered_map<int32_t, UnloadToolkitAtlas> mCacheToolkitAtlasDic;

    AssetPool_Texture();

    // Offers a texture name for unloading; postpones the next action by a full delay.
    void Add(std::string_view u);
    // Registers a lazy atlas once while it lives (only while atlas auto-unload is on).
    void RegisterLazyAtlas(toolkit::ToolkitAtlas* atlas);
    // The paced step, at the end of every frame.
    void Tick();
    // One lazy-atlas pass; true when registered atlases went during it.
    bool TickLazyAtlas();
    void OnUnloadLazyAtlas(const AtlasRef& atlasWeakReference);
    static void DestroyTexture(engine::Texture2D* pTex);

private:
    void UnloadEach();
    void UnloadByTexture();
    // Drops the first registration equal to `atlas`.
    void Unregister(const AtlasRef& atlas);
};

}  // namespace quillon
