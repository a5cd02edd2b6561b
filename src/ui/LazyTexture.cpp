#include "ui/LazyTexture.h"

#include "content/AssetPoolManager.h"
#include "content/AssetPool_Texture.h"

namespace quillon {

void LazyTexture::DescribeFields(engine::FieldList& fields) {
    TextureWidget::DescribeFields(fields);
    fields.Field("fileUri", &LazyTexture::set_fileUriField, &LazyTexture::fileUri)
        .Field("async", &LazyTexture::mAsync)
        .Field("samplingOffset", &LazyTexture::set_samplingOffset, &LazyTexture::samplingOffset);
}

void LazyTexture::set_fileUri(std::string_view uri) {
    if (uri == mUri) return;
    mUri = uri;
    mState = State::Dirty;
}

void LazyTexture::set_samplingOffset(bool offset) {
    if (offset == mSamplingOffset) return;
    mSamplingOffset = offset;
    MarkAsChanged();
}

void LazyTexture::VerifyTexture() {
    AssetPool_Texture* pool = AssetPoolManager::mTexturesPool;
    if (mUri.empty()) {
        mState = State::Done;
        mCache.reset();
        return;
    }
    if (!mAsync) {
        mState = State::Done;
        mCache = pool ? pool->Load(mUri) : nullptr;
        return;
    }
    if (mState == State::Dirty) {
        mState = State::Async;
        // An entry of a former name must not stand in for the new one.
        mCache = pool ? pool->LoadAsync(mUri) : nullptr;
    }
    if (!mCache) {
        mState = State::Done;
        return;
    }
    switch (mCache->mIsState) {
        case AssetPool::CacheState::Done:
        case AssetPool::CacheState::Fail:
            mState = State::Done;
            break;
        case AssetPool::CacheState::None:
            // The pool dropped the asset meanwhile: ask again and wait.
            mCache->LoadAsync();
            break;
        case AssetPool::CacheState::Async:
            break;
    }
}

engine::Texture2D* LazyTexture::GetTexture() {
    engine::Object* asset = nullptr;
    if (mState == State::Done) {
        if (!mCache) return nullptr;
        // Reloads a texture the pool dropped and renews the entry's use, so a texture in use
        // never turns idle.
        mCache->Load();
        asset = mCache->asset.get();
    } else {
        VerifyTexture();
        if (mState == State::Done) mLazyMarkRepaint = true;
        asset = mCache ? mCache->asset.get() : nullptr;
    }
    return asset && asset->GetType().IsAssignableTo(engine::Texture2D::StaticType())
               ? static_cast<engine::Texture2D*>(asset)
               : nullptr;
}

void LazyTexture::ClearPkgTexture() {
    if (AssetPool_Texture* pool = AssetPoolManager::mTexturesPool) pool->Add(mUri);
}

void LazyTexture::MarkRepaint() {
    mLazyMarkRepaint = false;
    TextureWidget::MarkRepaint();
}

void LazyTexture::OnInit() {
    TextureWidget::OnInit();
    // Enabled again: look at the pool's entry once more, it may have been dropped meanwhile.
    if (mAsync && mState == State::Done) mState = State::Async;
}

void LazyTexture::OnUpdate() {
    if (mState != State::Done) {
        VerifyTexture();
        if (mState == State::Done) mLazyMarkRepaint = true;
    }
    if (mLazyMarkRepaint) MarkRepaint();
    TextureWidget::OnUpdate();
    ApplyFixedAspect();
}

void LazyTexture::OnFill(toolkit::GrowList<engine::Vector3>& verts, toolkit::GrowList<engine::Vector2>& uvs,
                         toolkit::GrowList<engine::Color>& cols) {
    FillTexture(verts, uvs, cols, mSamplingOffset);
}

}  // namespace quillon
