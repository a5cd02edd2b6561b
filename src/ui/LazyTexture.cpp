#include "ui/LazyTexture.h"

namespace quillon {

void LazyTexture::DescribeFields(engine::FieldList& fields) {
    TextureWidget::DescribeFields(fields);
    fields.Field("fileUri", &LazyTexture::set_fileUriField)
        .Field("async", &LazyTexture::mAsync)
        .Field("samplingOffset", &LazyTexture::set_samplingOffset);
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

void LazyTexture::VerifyTexture() { mState = State::Done; }

engine::Texture2D* LazyTexture::GetTexture() {
    if (mState != State::Done) {
        VerifyTexture();
        if (mState == State::Done) mLazyMarkRepaint = true;
    }
    return nullptr;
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
