/*
 * Frees textures and lazy atlases that are no longer drawn, a little at a time. Tick passes a
 * series of gates (frame delay, scene state, recent loads), then tries the registered atlases and,
 * if none went, the most recently offered texture name. mDirtyFrame sets the pace and is moved by
 * both Add and Tick. With many atlases, a pass groups them by texture in the static
 * mCacheToolkitAtlasDic, spares the textures that active draw calls show and unloads the rest;
 * that map is empty between passes.
 */
#include "content/AssetPool_Texture.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/FWDebugUtil.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/SceneLoad.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/ToolkitDrawCall.h"

namespace quillon {
namespace {
std::string_view AtlasName(const toolkit::ToolkitAtlas& atlas) {
    return atlas.gameObject() ? std::string_view(atlas.gameObject()->name()) : std::string_view(atlas.name());
}
}  // namespace

void AssetPool_Texture::UnloadToolkitAtlas::AddAtlas(const AtlasRef& atlas) {
    if (mAtlases.capacity() == 0) mAtlases.reserve(2);
    mAtlases.push_back(atlas);
}

// The exchange hands the reference over and leaves the record empty, so the same atlas cannot be
// taken from it twice.
AssetPool_Texture::AtlasRef AssetPool_Texture::UnloadToolkitAtlas::GetAtlasThenClear() {
    return std::exchange(mAtlas, AtlasRef{});
}

std::vector<AssetPool_Texture::AtlasRef> AssetPool_Texture::UnloadToolkitAtlas::GetAtlasesThenClear() {
    return std::exchange(mAtlases, {});
}

AssetPool_Texture::AssetPool_Texture() {
    mAssetLife = kTextureLifeMs;
    mAllAssets.reserve(kAssetsCapacity);
    mAllWeakAtlas.reserve(kAtlasCapacity);
    mCacheToolkitAtlasDic.reserve(kAtlasCapacity);
}

void AssetPool_Texture::Add(std::string_view u) {
    if (u.empty()) return;
    // The delay restarts even for a name already listed; such a name keeps its old place in the
    // order.
    mDirtyFrame = engine::Time::frameCount();
    if (std::find(mAllAssets.begin(), mAllAssets.end(), u) == mAllAssets.end()) mAllAssets.emplace_back(u);
}

void AssetPool_Texture::RegisterLazyAtlas(toolkit::ToolkitAtlas* atlas) {
    if (!GameGlobal::IsEnableAtlasAutoUnload || !atlas || !atlas->IsLazyAtlas()) return;
    // Atlases are compared by address, so a second registration of a living atlas changes nothing.
    for (const AtlasRef& registered : mAllWeakAtlas) {
        if (registered.get() == atlas) return;
    }
    mAllWeakAtlas.emplace_back(atlas);
    FWDebugUtil::LogNote("AssetPool_Texture ToolkitAtlas Register: {0}", AtlasName(*atlas));
}

void AssetPool_Texture::Tick() {
    const int32_t f = engine::Time::frameCount();
    if (f - mDirtyFrame < mDelay) return;
    // The delay restarts before the remaining checks, so whichever of them returns early, the next
    // attempt is a full mDelay away. After acting in frame 1300, that is frame 1600.
    mDirtyFrame = f;
    if (SceneLoad::IsAssetUnsafe()) return;
    if (AssetBundleManager::mLoadCount != mLoadCount) {
        // Something loaded since the last tick: unloading waits another full delay.
        mLoadCount = AssetBundleManager::mLoadCount;
        return;
    }
    // An atlas pass that removed something uses up this tick, and the texture names wait for the
    // next one.
    if (TickLazyAtlas()) return;
    if (mAllAssets.empty()) return;
    const std::string& u = mAllAssets.back();
    engine::Texture2D* tex = AssetBundleManager::GetAsset<engine::Texture2D>(u);
    if (!tex) {
        if (AssetBundleManager::CheckAsyncRequest(u)) return;  // looked at again once it has loaded
        // Dealing with a name shortens the next wait by 40 frames: in frame 1300 mDirtyFrame
        // becomes 1260, so the next step comes at 1560 instead of 1600.
        mDirtyFrame -= mDelayReduce;
        mAllAssets.pop_back();
        return;
    }
    mDirtyFrame -= mDelayReduce;
    // The reference u points at the element about to be popped, so the name is moved out first and
    // u must not be used from here on.
    const std::string name = std::move(mAllAssets.back());
    mAllAssets.pop_back();
    // The name has already left the list, so a texture still being drawn is looked at again only
    // after another Add offers it.
    if (toolkit::ToolkitDrawCall::CheckActiveTexture(tex)) return;
    // The pool's entry is cleared before the texture may be destroyed below. A texture from
    // another source or of another file type loses only this entry.
    if (const CachePtr& cache = Find(name)) cache->Clear();
    const std::shared_ptr<Lumo3AssetInfo> info = AssetBundleManager::GetAssetInfo(name);
    if (info && info->mSourceType == SourceType::Package &&
        info->mFileType == static_cast<uint8_t>(Lumo3FileType::Texture2D)) {
        // Made by the content layer from a raw texture: nothing else would ever free it.
        FWDebugUtil::LogNote("AssetPool_Texture Object.Destroy: {0}", name);
        DestroyTexture(tex);
    }
}

bool AssetPool_Texture::TickLazyAtlas() {
    if (!GameGlobal::IsEnableAtlasAutoUnload) {
        // With auto-unload switched off the registrations are forgotten, so switching it on again
        // affects only atlases registered afterwards.
        mAllWeakAtlas.clear();
        return false;
    }
    if (mAllWeakAtlas.empty()) return false;
    // A pass runs only if drawIndex has changed since the previous pass.
    if (toolkit::ToolkitDrawCall::drawIndex == mDrawCallIndex) return false;
    mDrawCallIndex = toolkit::ToolkitDrawCall::drawIndex;
    const size_t n = mAllWeakAtlas.size();
    // Up to five atlases are each asked to unload themselves; from six on, one walk over the draw
    // calls decides for all of them.
    if (n <= mUsingMapCount) {
        UnloadEach();
    } else {
        UnloadByTexture();
    }
    return mAllWeakAtlas.size() < n;
}

void AssetPool_Texture::UnloadEach() {
    for (size_t i = 0; i < mAllWeakAtlas.size();) {
        toolkit::ToolkitAtlas* atlas = mAllWeakAtlas[i].get();
        // Registrations whose atlas is gone are dropped along with those that report an unload;
        // both make TickLazyAtlas return true.
        if (!atlas || atlas->Unload()) {
            mAllWeakAtlas.erase(mAllWeakAtlas.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void AssetPool_Texture::UnloadByTexture() {
    try {
        for (size_t i = 0; i < mAllWeakAtlas.size();) {
            const toolkit::ToolkitAtlas* atlas = mAllWeakAtlas[i].get();
            const engine::Texture2D* tex = atlas ? atlas->GetTexture() : nullptr;
            if (!tex) {
                mAllWeakAtlas.erase(mAllWeakAtlas.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // One record per texture: if A and B share texture 7 and C uses texture 9, the records
            // are 7 with A first and B further, and 9 with C. An active draw call showing 7 spares
            // A and B, and only C is unloaded.
            auto [it, made] = mCacheToolkitAtlasDic.try_emplace(tex->GetInstanceID());
            if (made) {
                it->second.mAtlas = mAllWeakAtlas[i];
            } else {
                it->second.AddAtlas(mAllWeakAtlas[i]);
            }
            ++i;
        }
        for (const toolkit::ToolkitDrawCall* dc : toolkit::ToolkitDrawCall::activeList()) {
            const engine::Texture2D* tex = dc ? dc->drawTexture() : nullptr;
            if (!tex) continue;
            if (auto it = mCacheToolkitAtlasDic.find(tex->GetInstanceID()); it != mCacheToolkitAtlasDic.end()) {
                it->second.DontUnload();
            }
        }
        for (auto& [key, record] : mCacheToolkitAtlasDic) {
            if (!record.mUnload) continue;
            // Unloading erases from mAllWeakAtlas, not from the map being walked, so the iteration
            // stays valid.
            OnUnloadLazyAtlas(record.GetAtlasThenClear());
            for (const AtlasRef& other : record.GetAtlasesThenClear()) OnUnloadLazyAtlas(other);
        }
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("Tick, LazyAtlas exception {0}", FWDebugUtil::ExceptionText(e));
    }
    // Cleared outside the try so that an exception leaves no records behind; a stale one would
    // carry its old atlases and mUnload flag into the next pass.
    mCacheToolkitAtlasDic.clear();
}

// When the atlas is already gone the target is null, and the first registration that is also gone
// is removed.
void AssetPool_Texture::Unregister(const AtlasRef& atlas) {
    const toolkit::ToolkitAtlas* target = atlas.get();
    auto it = std::find_if(mAllWeakAtlas.begin(), mAllWeakAtlas.end(),
                           [target](const AtlasRef& r) { return r.get() == target; });
    if (it != mAllWeakAtlas.end()) mAllWeakAtlas.erase(it);
}

void AssetPool_Texture::OnUnloadLazyAtlas(const AtlasRef& atlasWeakReference) {
    // A reference never set is nothing to unload; one whose atlas went is an error.
    if (!atlasWeakReference && !atlasWeakReference.expired()) return;
    // The registration goes first, whether or not the atlas still lives, so a dead reference is
    // not met again in the next pass.
    Unregister(atlasWeakReference);
    if (toolkit::ToolkitAtlas* atlas = atlasWeakReference.get()) {
        atlas->UnloadData();
    } else {
        FWDebugUtil::LogError("Faild unload lazy atlas!");
    }
}

void AssetPool_Texture::DestroyTexture(engine::Texture2D* pTex) {
    if (pTex) engine::Object::DestroyImmediate(pTex);
}

}  // namespace quillon
