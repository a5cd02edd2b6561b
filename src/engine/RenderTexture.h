// A render target: a camera with it as its target renders into it instead of the screen,
// and a texture's ReadPixels reads from the active one. Headless, a render clears the
// target to the camera's background colour and draws nothing more, so read-back pixels
// are that colour. Temporary targets are made by GetTemporary and destroyed by
// ReleaseTemporary; the count of live ones shows a target that was never given back.
#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

enum class RenderTextureFormat : uint8_t { ARGB32 = 0 };

class RenderTexture final : public Object {
    ENGINE_TYPE(RenderTexture, Object, "Engine")
public:
    static constexpr int kMaxSide = 16384;

    // A target of the size (1 to 16384 a side) with a depth buffer of that many bits;
    // null (engine log) for another size.
    static RenderTexture* GetTemporary(int width, int height, int depthBuffer = 0,
                                       RenderTextureFormat format = RenderTextureFormat::ARGB32);
    // Destroys a target GetTemporary made; it stops being the active one. Null does nothing.
    static void ReleaseTemporary(RenderTexture* target);
    static int temporaryCount() { return sTemporaries; }

    // Where pixel reads come from; none reads the screen.
    static inline Ref<RenderTexture> active;

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    int depth() const { return mDepth; }
    RenderTextureFormat format() const { return mFormat; }
    // Every pixel: what the last render cleared it to (transparent black before any).
    const Color& contents() const { return mContents; }
    void Clear(const Color& color) { mContents = color; }

private:
    RenderTexture(int width, int height, int depth, RenderTextureFormat format)
        : mWidth(width), mHeight(height), mDepth(depth), mFormat(format) {}
    friend class Object;
    void OnBeforeDestroy() override;

    static inline int sTemporaries = 0;
    int mWidth;
    int mHeight;
    int mDepth;
    RenderTextureFormat mFormat;
    Color mContents{0, 0, 0, 0};
    bool mTemporary = false;
};

}  // namespace engine
