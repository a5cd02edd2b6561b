#include "content/AssetPoolSprite.h"

#include <exception>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "content/AssetBundleManager.h"
#include "content/AssetPool.h"
#include "engine/ObjectTemplate.h"
#include "tween/Tweens.h"

namespace quillon {

AssetPoolSprite::AssetPoolSprite() { mTPSpritesDic.reserve(kAtlasCapacity); }

void AssetPoolSprite::Init() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("AssetPoolSprite");
    AssetPoolSprite* pool = go->AddComponent<AssetPoolSprite>();
    mInstance = pool;
    tween::Sequence sweep = tween::Tweens::NewSequence();
    sweep.AppendInterval(kSweepSeconds).AppendCallback([] {
        if (AssetPoolSprite* p = mInstance.get()) p->DoUpdateQueue();
    });
    sweep.SetLoops(-1);
    pool->mSweep = sweep;
}

void AssetPoolSprite::OnDestroy() {
    if (mInstance.get() != this) return;
    mSweep.Kill();
    mInstance.reset();
}

void AssetPoolSprite::LoadAtlas(TPSpriteData& record, std::string_view file) {
    // An instance that lost its sheet is of no use any more.
    if (engine::GameObject* old = record.mGameObject.get()) engine::Object::Destroy(old);
    record.mGameObject = nullptr;
    record.mSprites = nullptr;
    const std::string path = std::string(kAtlasFolder).append(file);
    const engine::ObjectTemplate* tpl = AssetBundleManager::Load<engine::ObjectTemplate>(path);
    if (!tpl) return;
    // The sheet is a component, so the atlas lives as one instance parked under the pool.
    engine::GameObject* go = tpl->Instantiate(gameObject());
    if (!go) return;
    go->SetActive(false);
    record.mGameObject = go;
    record.mSprites = GCOptimize::X_GetComponent<PackedSpriteSheet>(go);
}

PackedSpriteSheet* AssetPoolSprite::GetAtlas(std::string_view file) {
    const int32_t now = AssetPool::Now();
    auto it = mTPSpritesDic.find(file);
    if (it == mTPSpritesDic.end()) it = mTPSpritesDic.emplace(std::string(file), TPSpriteData{}).first;
    TPSpriteData& record = it->second;
    // A use renews the record, a reload too: the sweep must not forget an atlas just loaded again.
    record.mTick = now;
    if (!record.mSprites) LoadAtlas(record, file);
    return record.mSprites.get();
}

engine::Sprite* AssetPoolSprite::GetSprite(std::string_view file, std::string_view spriteName) {
    AssetPoolSprite* pool = mInstance.get();
    if (!pool) return nullptr;
    PackedSpriteSheet* atlas = pool->GetAtlas(file);
    if (atlas) {
        try {
            return atlas->GetSprite(spriteName);
        } catch (const std::exception&) {
            // Reported below as a sprite that was not found.
        }
    } else {
        FWDebugUtil::LogWarning("GetAtlas[{0}] is not found!", file);
    }
    FWDebugUtil::LogWarning("GetAtlas[{0}] try sprite {1} is not found!", file, spriteName);
    return nullptr;
}

void AssetPoolSprite::DoUpdateQueue() {
    const int32_t now = AssetPool::Now();
    for (auto it = mTPSpritesDic.begin(); it != mTPSpritesDic.end(); ++it) {
        TPSpriteData& record = it->second;
        if (!record.mSprites || AssetPool::Elapsed(now, record.mTick) <= mFramesLifeCache) continue;
        // Sprites handed out stay; only the parked instance that carried the sheet goes.
        if (engine::GameObject* go = record.mGameObject.get()) engine::Object::Destroy(go);
        mTPSpritesDic.erase(it);
        return;
    }
}

}  // namespace quillon
