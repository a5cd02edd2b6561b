// A texture: size, pixel format, mip count, sampling modes and the pixel bytes. Nothing
// is drawn; the pixels are kept so content and the pools can be checked. Rows run from
// the bottom of the picture up, as the renderer reads them.
//
// The raw-texture form that bundles, built-in resources and packages store is an
// 8-byte header followed by the pixel data of every mip level:
//   uint16 width, uint16 height (little-endian, both above 0), uint8 TextureFormat,
//   uint8 mip count (1..number of levels of the size), uint8 FilterMode, uint8 TextureWrapMode
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

enum class TextureFormat : uint8_t {
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RGB565 = 7,
    R16 = 9,
    RGBA4444 = 13,
    BGRA32 = 14,
    ETC_RGB4 = 34,
    ETC2_RGB = 45,
    ETC2_RGBA8 = 47,
    ASTC_4x4 = 48,
    R8 = 63,
};

enum class FilterMode : uint8_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : uint8_t { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

struct RawTextureHeader {
    uint16_t width = 0;
    uint16_t height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    uint8_t mipCount = 1;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
};

class Texture2D final : public Object {
    ENGINE_TYPE(Texture2D, Object, "Engine")
public:
    static constexpr size_t kRawHeaderSize = 8;

    // Checks the header of the raw-texture form and that the data holds at least the
    // first mip level; false with `error` set otherwise.
    static bool ParseRawHeader(std::span<const uint8_t> raw, RawTextureHeader& header, std::string& error);
    static void EncodeRawHeader(const RawTextureHeader& header, uint8_t* out);
    // A texture from the raw-texture form; null (engine log) when it does not check out.
    static Texture2D* CreateFromRaw(std::string_view name, std::span<const uint8_t> raw);
    // Bytes of mip level 0 in `format`; -1 for a format the engine does not know.
    static int64_t LevelSize(TextureFormat format, int width, int height);
    static constexpr int kMaxSide = 16384;
    // A new texture of zeroed pixels, with every mip level when `mipChain`; null (engine
    // log) for a side outside 1..16384 or a format the engine does not know.
    static Texture2D* Create(std::string_view name, int width, int height, TextureFormat format = TextureFormat::RGBA32,
                             bool mipChain = true);

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    TextureFormat format() const { return mFormat; }
    int mipmapCount() const { return mMipCount; }
    FilterMode filterMode() const { return mFilterMode; }
    void set_filterMode(FilterMode m) { mFilterMode = m; }
    TextureWrapMode wrapMode() const { return mWrapMode; }
    void set_wrapMode(TextureWrapMode m) { mWrapMode = m; }

    // The pixel at (x, y) of mip level 0, (0, 0) the bottom left; coordinates outside
    // are clamped to the edge. Formats of one byte a channel only (RGBA32, ARGB32,
    // BGRA32, RGB24, Alpha8, R8); others read white and ignore writes (engine log).
    Color GetPixel(int x, int y) const;
    // Writes inside the texture only.
    void SetPixel(int x, int y, const Color& color);
    // Replaces size, format and pixels with a PNG (as RGBA32) or JPEG (as RGB24) image,
    // one mip level, and uploads it. False, the texture as it was, for bytes that do
    // not decode (ImageDecoder.h says which) or an image over 8192 on a side or 16 Mi
    // pixels; `error` then holds the decoder's reason.
    bool LoadImage(std::span<const uint8_t> bytes, std::string& error);
    bool LoadImage(std::span<const uint8_t> bytes);

    // Copies the rectangle `source` (pixels from the bottom left) of the active render
    // target, or of the screen without one (headless: opaque black), to (destX, destY) of
    // mip level 0; what lies outside either stays as it was. Formats of one byte a
    // channel only, as for SetPixel. Apply then hands the pixels to the renderer.
    void ReadPixels(const Rect& source, int destX, int destY);
    // Mip level 0 as a PNG file (RGBA for a format with alpha, else RGB) or a baseline
    // JPEG file (quality 1 to 100); empty (engine log) for a format of no bytes a channel,
    // an unreadable texture or an encoder failure.
    std::vector<uint8_t> EncodeToPNG() const;
    std::vector<uint8_t> EncodeToJPG(int quality = 75) const;

    std::span<const uint8_t> GetRawTextureData() const { return mData; }
    // Replaces the pixels; false (nothing changed) when `data` is shorter than mip level 0.
    bool LoadRawTextureData(std::span<const uint8_t> data);
    // Hands the pixels to the (headless) renderer. With `makeNoLongerReadable` the
    // readable copy is dropped: GetRawTextureData is empty from then on.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    bool isReadable() const { return mReadable; }
    int applyCount() const { return mApplyCount; }
    bool mipmapsUpdated() const { return mMipsUpdated; }
    // Bytes held for the renderer once applied.
    size_t uploadedSize() const { return mUploadedSize; }

private:
    // Mip level 0 as bytes of RGB or RGBA, bottom row first; false (engine log) when the
    // format has no bytes a channel or the texture is not readable.
    bool Channels(int channels, std::vector<uint8_t>& out, std::string_view what) const;

    Texture2D(std::string_view name, int width, int height, TextureFormat format, int mipCount)
        : Object(name), mWidth(width), mHeight(height), mFormat(format), mMipCount(mipCount) {}
    friend class Object;

    int mWidth;
    int mHeight;
    TextureFormat mFormat;
    int mMipCount;
    FilterMode mFilterMode = FilterMode::Bilinear;
    TextureWrapMode mWrapMode = TextureWrapMode::Repeat;
    std::vector<uint8_t> mData;
    bool mReadable = true;
    bool mMipsUpdated = false;
    int mApplyCount = 0;
    size_t mUploadedSize = 0;
};

}  // namespace engine
