// The texture widget of the whole UI. It names its texture by logical content name
// (`fileUri`) and takes it from the texture pool on first draw, synchronously or
// through the pool's asynchronous path; while the texture is not there it draws
// nothing, and when it arrives the widget repaints at its next update. Without a texture
// pool it reaches Done with nothing to draw. At its destruction it offers its name to the
// pool for unloading. Its geometry is that of TextureWidget; `samplingOffset` insets the
// texture coordinates by one texel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "content/AssetPool.h"
#include "ui/TextureWidget.h"

namespace quillon {

class LazyTexture : public TextureWidget {
    ENGINE_TYPE(LazyTexture, TextureWidget, "")
public:
    enum class State : int32_t {
        Dirty = 0,  // name changed, nothing asked yet
        Async = 1,  // waiting for the pool
        Done = 2,   // the pool has answered; the entry may hold a texture or not
    };

    LazyTexture() = default;
    // Templates: "fileUri", "async", "samplingOffset" besides TextureWidget's.
    static void DescribeFields(engine::FieldList& fields);

    const std::string& fileUri() const { return mUri; }
    // A different name is asked for again at the next draw; the same name does nothing.
    void set_fileUri(std::string_view uri);
    bool async() const { return mAsync; }
    void set_async(bool async) { mAsync = async; }
    bool samplingOffset() const { return mSamplingOffset; }
    void set_samplingOffset(bool offset);
    State state() const { return mState; }
    // The pool's entry for `fileUri`; none before the pool has answered or without a pool.
    const AssetPool::CachePtr& cache() const { return mCache; }

    engine::Texture2D* GetTexture() override;
    // Asks the pool for `fileUri` as far as the state allows.
    void VerifyTexture();
    void MarkRepaint() override;

    void OnInit() override;
    void OnUpdate() override;
    void OnFill(toolkit::GrowList<engine::Vector3>& verts, toolkit::GrowList<engine::Vector2>& uvs,
                toolkit::GrowList<engine::Color>& cols) override;
    // Offers `fileUri` to the texture pool for unloading.
    void ClearPkgTexture() override;

private:
    void set_fileUriField(const std::string& uri) { set_fileUri(uri); }

    std::string mUri;
    bool mAsync = false;
    bool mSamplingOffset = false;
    State mState = State::Dirty;
    AssetPool::CachePtr mCache;
    bool mLazyMarkRepaint = false;
};

}  // namespace quillon
