/*
 * Shows a local image file by way of one static queue shared by all HttpTexture widgets. Setting a
 * path drops the old texture, marks the widget Dirty and queues it. The first Dirty widget with a
 * path to update runs the whole queue, and each Load ends in Done, in Faild or, for a missing file
 * or a flagged name, with the state unchanged. GetTexture hands out the texture only in Done, so
 * loading and drawing meet just in mState and mHTTPTexture.
 */
#include "ui/HttpTexture.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "app/FWDebugUtil.h"
#include "engine/FileUtil.h"

namespace quillon {

bool HttpTexture::IsHttpName(std::string_view s) {
    constexpr std::string_view kHttp = "http";
    if (s.size() < kHttp.size()) return false;
    for (size_t i = 0; i < kHttp.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != kHttp[i]) return false;
    }
    return true;
}

void HttpTexture::DescribeFields(engine::FieldList& fields) {
    TextureWidget::DescribeFields(fields);
    fields.Field("HttpUri", &HttpTexture::set_HttpUriField, &HttpTexture::HttpUri);
}

void HttpTexture::set_HttpUri(std::string_view uri) {
    if (uri == mUri) return;
    if (mHTTPTexture) {
        DropTexture();
        // The old picture must not stay on screen.
        MarkRepaint();
    }
    // An entry queued under the former path may remain; Load skips it because mUri is empty by
    // then.
    if (uri.empty()) {
        mUri.clear();
        mState = State::Done;
        return;
    }
    mState = State::Dirty;
    mIsHTTP = IsHttpName(uri);
    mUri = uri;
    if (mIsHTTP) mRetryCount = kRetryCount;
    PushHTTPData();
}

void HttpTexture::PushHTTPData() {
    // Removing the former entry first keeps one entry per widget, so a path set twice before an
    // update is loaded once. Load reads mUri, not the path stored in the entry.
    const auto it = std::find_if(sQueue.begin(), sQueue.end(),
                                 [this](const HttpPushData& d) { return d.assetObj.get() == this; });
    if (it != sQueue.end()) sQueue.erase(it);
    sQueue.push_back({this, mUri});
}

void HttpTexture::Retry() {
    if (mState != State::Faild) return;
    mState = State::Dirty;
    PushHTTPData();
}

engine::Texture2D* HttpTexture::GetTexture() {
    if (mState == State::Done) return mHTTPTexture.get();
    if (mUri.empty()) mState = State::Done;
    return nullptr;
}

void HttpTexture::OnUpdate() {
    TextureWidget::OnUpdate();
    switch (mState) {
        case State::Done:
            ApplyFixedAspect();
            break;
        case State::Dirty:
            if (mUri.empty()) {
                DropTexture();
                mState = State::Done;
                MarkRepaint();
            } else {
                // Async is set before the queue runs, because Load may replace it with Done or
                // Faild; the other order would overwrite that result.
                mState = State::Async;
                ProcessQueue();
            }
            break;
        case State::Async:
        case State::Faild:
            break;
    }
}

void HttpTexture::OnFill(toolkit::GrowList<engine::Vector3>& verts, toolkit::GrowList<engine::Vector2>& uvs,
                         toolkit::GrowList<engine::Color>& cols) {
    FillTexture(verts, uvs, cols, false);
}

void HttpTexture::ProcessQueue() {
    // Taken out first: a load may queue widgets again, for the next update to find.
    std::vector<HttpPushData> queue;
    queue.swap(sQueue);
    for (const HttpPushData& entry : queue) {
        HttpTexture* widget = entry.assetObj.get();
        // The widget may have gone since it was queued, or its destruction may still be due.
        if (!widget || widget->destroyPending()) continue;
        try {
            widget->Load();
        } catch (const std::exception& e) {
            widget->Fail(e.what());
        }
    }
    queue.clear();
    // Keep the buffer for the next run unless loads queued widgets meanwhile.
    if (sQueue.empty()) sQueue.swap(queue);
}

void HttpTexture::Load() {
    if (mIsHTTP || mUri.empty()) return;
    std::string error;
    const std::optional<std::string> bytes = engine::FileUtil::ReadRegular(mUri, kMaxFileSize, error);
    if (!bytes) {
        if (!error.empty()) Fail(error);  // a missing file waits quietly
        return;
    }
    engine::Texture2D* tex = engine::Texture2D::Create(mUri, 2, 2, engine::TextureFormat::ARGB32, false);
    if (!tex) {
        Fail("no texture");
        return;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
    if (!tex->LoadImage({data, bytes->size()}, error)) {
        // The new texture is not in mHTTPTexture yet, so the DropTexture inside Fail would not
        // free it.
        engine::Object::DestroyImmediate(tex);
        Fail(error);
        return;
    }
    DropTexture();
    mHTTPTexture = tex;
    MarkRepaint();
    mState = State::Done;
}

void HttpTexture::OnDestroy() {
    TextureWidget::OnDestroy();
    DropTexture();
}

void HttpTexture::DropTexture() {
    if (engine::Texture2D* tex = mHTTPTexture.get()) engine::Object::DestroyImmediate(tex);
    mHTTPTexture.reset();
}

void HttpTexture::Fail(std::string_view why) {
    DropTexture();
    mState = State::Faild;
    FWDebugUtil::LogError("HttpTexture: cannot show {0}: {1}", mUri, why);
}

}  // namespace quillon
