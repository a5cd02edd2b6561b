/*
 * Keeps a texture's pixels in one byte array, mip level 0 first, and checks each way of filling it
 * against the size its format needs. Two format tables drive everything: one gives storage sizes
 * for every known format, the other channel positions for those of one byte a channel, which the
 * pixel and encoding methods require. Writing pixels changes only the array; Apply then records
 * the upload and may drop the array, after which pixel access is refused until an image is loaded.
 */
#include "engine/Texture2D.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/ImageDecoder.h"
#include "engine/ImageEncoder.h"
#include "engine/Application.h"
#include "engine/RenderTexture.h"

namespace engine {
namespace {

// Counts halvings of the longer side down to 1, plus the full size: 256x64 gives 9 levels, 1x1
// gives 1.
int LevelCount(int width, int height) {
    int levels = 1;
    for (int size = width > height ? width : height; size > 1; size >>= 1) ++levels;
    return levels;
}

// Bytes per pixel, or the byte size of a 4x4 block for block-compressed formats.
struct FormatInfo {
    int bytes;
    bool block;
};

// False leaves `info` untouched. The final return is reachable because a raw header's format byte
// is cast to the enum before it is checked here.
bool Info(TextureFormat format, FormatInfo& info) {
    switch (format) {
        case TextureFormat::Alpha8:
        case TextureFormat::R8:
            info = {1, false};
            return true;
        case TextureFormat::ARGB4444:
        case TextureFormat::RGB565:
        case TextureFormat::R16:
        case TextureFormat::RGBA4444:
            info = {2, false};
            return true;
        case TextureFormat::RGB24:
            info = {3, false};
            return true;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::BGRA32:
            info = {4, false};
            return true;
        case TextureFormat::ETC_RGB4:
        case TextureFormat::ETC2_RGB:
            info = {8, true};
            return true;
        case TextureFormat::ETC2_RGBA8:
        case TextureFormat::ASTC_4x4:
            info = {16, true};
            return true;
    }
    return false;
}

// Where each channel sits in a pixel of a format of one byte a channel; -1 for none.
struct Layout {
    int bytes;
    int r, g, b, a;
};

// Covers fewer formats than Info: packed 16-bit, R16 and block-compressed ones have no single byte
// for each channel, so they are refused.
bool ByteLayout(TextureFormat format, Layout& layout) {
    switch (format) {
        case TextureFormat::RGBA32:
            layout = {4, 0, 1, 2, 3};
            return true;
        case TextureFormat::ARGB32:
            layout = {4, 1, 2, 3, 0};
            return true;
        case TextureFormat::BGRA32:
            layout = {4, 2, 1, 0, 3};
            return true;
        case TextureFormat::RGB24:
            layout = {3, 0, 1, 2, -1};
            return true;
        case TextureFormat::Alpha8:
            layout = {1, -1, -1, -1, 0};
            return true;
        case TextureFormat::R8:
            layout = {1, 0, -1, -1, -1};
            return true;
        default:
            return false;
    }
}

// Clamps before scaling so the result fits a byte, and rounds to nearest: 0.5 becomes 127.5 and
// then 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Texture2D* Texture2D::Create(std::string_view name, int width, int height, TextureFormat format, bool mipChain) {
    // LevelSize is negative for an unknown format, so this one test covers both size and format;
    // past it, every level size summed below is positive.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || LevelSize(format, width, height) < 0) {
        Debug::LogError("Texture2D: cannot make " + std::string(name) + " of " + std::to_string(width) + "x" +
                        std::to_string(height) + " in format " + std::to_string(static_cast<int>(format)));
        return nullptr;
    }
    const int levels = mipChain ? LevelCount(width, height) : 1;
    int64_t bytes = 0;
    // Each side halves on its own and stops at 1, so long shapes still reach 1x1. A 4x2 RGBA32
    // texture adds 32, 8 and 4 bytes, 44 in all.
    for (int level = 0, w = width, h = height; level < levels;
         ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        bytes += LevelSize(format, w, h);
    }
    Texture2D* t = Object::Create<Texture2D>(name, width, height, format, levels);
    t->mData.assign(static_cast<size_t>(bytes), 0);
    return t;
}

Color Texture2D::GetPixel(int x, int y) const {
    Layout layout{};
    if (!mReadable || !ByteLayout(mFormat, layout)) {
        Debug::LogError("Texture2D: GetPixel on " + name() +
                        (mReadable ? ", whose format holds no bytes a channel" : ", which is not readable"));
        return Color{};
    }
    x = std::clamp(x, 0, mWidth - 1);
    y = std::clamp(y, 0, mHeight - 1);
    // Widening y first keeps the product out of int range limits. With width 10 in RGBA32, pixel
    // (3, 2) starts at (20 + 3) * 4 = 92.
    const size_t at = (static_cast<size_t>(y) * mWidth + x) * layout.bytes;
    if (at + layout.bytes > mData.size()) return Color{};
    const uint8_t* p = mData.data() + at;
    // `none` is the value for a channel the format lacks: Alpha8 reads as white with its stored
    // alpha, R8 as red with no green or blue and full alpha.
    auto channel = [p](int offset, float none) { return offset < 0 ? none : p[offset] / 255.0f; };
    return {channel(layout.r, mFormat == TextureFormat::Alpha8 ? 1 : 0),
            channel(layout.g, mFormat == TextureFormat::Alpha8 ? 1 : 0),
            channel(layout.b, mFormat == TextureFormat::Alpha8 ? 1 : 0), channel(layout.a, 1)};
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    Layout layout{};
    if (!mReadable || !ByteLayout(mFormat, layout)) {
        Debug::LogError("Texture2D: SetPixel on " + name() +
                        (mReadable ? ", whose format holds no bytes a channel" : ", which is not readable"));
        return;
    }
    // Unlike GetPixel, this drops outside coordinates rather than clamping them; ReadPixels relies
    // on that to clip at the destination without smearing the edge.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    const size_t at = (static_cast<size_t>(y) * mWidth + x) * layout.bytes;
    if (at + layout.bytes > mData.size()) return;
    uint8_t* p = mData.data() + at;
    // Channels the format lacks are skipped, so writing to R8 keeps red alone.
    if (layout.r >= 0) p[layout.r] = ToByte(color.r);
    if (layout.g >= 0) p[layout.g] = ToByte(color.g);
    if (layout.b >= 0) p[layout.b] = ToByte(color.b);
    if (layout.a >= 0) p[layout.a] = ToByte(color.a);
}

// The source has one colour throughout, so no source pixel is fetched: the loops only decide which
// destination pixels receive it. The source area is clipped here, the destination by SetPixel.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    const RenderTexture* target = RenderTexture::active.get();
    const Color color = target ? target->contents() : Color{0, 0, 0, 1};
    const int areaWidth = target ? target->width() : Screen::width();
    const int areaHeight = target ? target->height() : Screen::height();
    // The casts cut fractions toward zero, so an x of 2.9 starts at column 2 and a width below 1
    // copies nothing.
    const int x0 = static_cast<int>(source.x), y0 = static_cast<int>(source.y);
    const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    for (int y = 0; y < h; ++y) {
        if (y0 + y < 0 || y0 + y >= areaHeight) continue;
        for (int x = 0; x < w; ++x) {
            if (x0 + x < 0 || x0 + x >= areaWidth) continue;
            SetPixel(destX + x, destY + y, color);
        }
    }
}

// Unpacks level 0 into a tight array in R, G, B, A order whatever the stored order, for both
// encoders. `channels` must be 3 or 4, as it indexes the four offsets; `what` names the caller in
// the log.
bool Texture2D::Channels(int channels, std::vector<uint8_t>& out, std::string_view what) const {
    Layout layout{};
    if (!mReadable || !ByteLayout(mFormat, layout)) {
        Debug::LogError("Texture2D: " + std::string(what) + " of " + name() +
                        (mReadable ? ", whose format holds no bytes a channel" : ", which is not readable"));
        return false;
    }
    const size_t count = static_cast<size_t>(mWidth) * mHeight;
    if (mData.size() < count * layout.bytes) return false;
    out.resize(count * channels);
    const int offsets[4] = {layout.r, layout.g, layout.b, layout.a};
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = mData.data() + i * layout.bytes;
        for (int c = 0; c < channels; ++c) {
            // A missing colour channel reads 0, a missing alpha opaque.
            out[i * channels + c] = offsets[c] >= 0 ? p[offsets[c]] : (c == 3 ? 255 : 0);
        }
    }
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    Layout layout{};
    // The layout is consulted here just to choose the channel count. An unusable format falls to 3
    // and is then refused, with the log entry, by Channels.
    const int channels = ByteLayout(mFormat, layout) && layout.a >= 0 && layout.bytes > 1 ? 4 : 3;
    std::vector<uint8_t> pixels, out;
    std::string error;
    if (!Channels(channels, pixels, "EncodeToPNG")) return out;
    if (!ImageEncoder::EncodePng(pixels, mWidth, mHeight, channels, out, error)) {
        Debug::LogError("Texture2D: EncodeToPNG of " + name() + ": " + error);
    }
    return out;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<uint8_t> pixels, out;
    std::string error;
    // JPEG carries no alpha, so three channels are asked for and any stored alpha is dropped.
    if (!Channels(3, pixels, "EncodeToJPG")) return out;
    if (!ImageEncoder::EncodeJpeg(pixels, mWidth, mHeight, 3, quality, out, error)) {
        Debug::LogError("Texture2D: EncodeToJPG of " + name() + ": " + error);
    }
    return out;
}

// For callers that don't need the decoder's reason; it is discarded, not logged.
bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    std::string error;
    return LoadImage(bytes, error);
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string& error) {
    ImageDecoder::Image image;
    // Decoding goes to a local image, so nothing in the texture has changed when it fails.
    if (!ImageDecoder::Decode(bytes, image, error)) return false;
    mWidth = static_cast<int>(image.width);
    mHeight = static_cast<int>(image.height);
    mFormat = image.channels == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    mMipCount = 1;
    mData = std::move(image.pixels);
    // Must precede Apply, which ignores an unreadable texture. It also makes a texture whose
    // pixels were dropped readable again.
    mReadable = true;
    Apply(false);
    return true;
}

int64_t Texture2D::LevelSize(TextureFormat format, int width, int height) {
    FormatInfo info{};
    if (!Info(format, info) || width <= 0 || height <= 0) return -1;
    // Partial blocks count as whole ones: 5x5 in ETC_RGB4 needs 2 x 2 blocks of 8 bytes, 32 in
    // all, and even 1x1 takes a full block.
    if (info.block) return static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) * info.bytes;
    return static_cast<int64_t>(width) * height * info.bytes;
}

// Checks run in dependency order: the length before any byte is read, the sides before the level
// size, the format before the data length. On failure `header` may be partly filled and must not
// be used.
bool Texture2D::ParseRawHeader(std::span<const uint8_t> raw, RawTextureHeader& header, std::string& error) {
    if (raw.size() < kRawHeaderSize) {
        error = "raw texture shorter than its 8-byte header";
        return false;
    }
    const uint8_t* p = raw.data();
    // Low byte first: bytes 0 and 2 give 2 << 8 = 512.
    header.width = static_cast<uint16_t>(p[0] | (p[1] << 8));
    header.height = static_cast<uint16_t>(p[2] | (p[3] << 8));
    header.format = static_cast<TextureFormat>(p[4]);
    header.mipCount = p[5];
    if (header.width == 0 || header.height == 0) {
        error = "raw texture of size " + std::to_string(header.width) + "x" + std::to_string(header.height);
        return false;
    }
    // Sides are already above 0 here, so a negative size can only mean an unknown format.
    const int64_t level0 = LevelSize(header.format, header.width, header.height);
    if (level0 < 0) {
        error = "raw texture in unknown format " + std::to_string(p[4]);
        return false;
    }
    if (header.mipCount < 1 || header.mipCount > LevelCount(header.width, header.height)) {
        error = "raw texture with " + std::to_string(header.mipCount) + " mip levels";
        return false;
    }
    // Both enums run from 0 without gaps, so comparing with the last value is enough before the
    // casts below.
    if (p[6] > static_cast<uint8_t>(FilterMode::Trilinear) ||
        p[7] > static_cast<uint8_t>(TextureWrapMode::MirrorOnce)) {
        error = "raw texture with unknown filter or wrap mode";
        return false;
    }
    header.filterMode = static_cast<FilterMode>(p[6]);
    header.wrapMode = static_cast<TextureWrapMode>(p[7]);
    // Only level 0 has to be present, even when the header announces more levels.
    if (static_cast<int64_t>(raw.size() - kRawHeaderSize) < level0) {
        error = "raw texture data of " + std::to_string(raw.size() - kRawHeaderSize) + " bytes, " +
                std::to_string(level0) + " needed";
        return false;
    }
    return true;
}

// The inverse of ParseRawHeader's field reading, but without its checks. `out` must have room for
// kRawHeaderSize bytes.
void Texture2D::EncodeRawHeader(const RawTextureHeader& header, uint8_t* out) {
    out[0] = static_cast<uint8_t>(header.width);
    out[1] = static_cast<uint8_t>(header.width >> 8);
    out[2] = static_cast<uint8_t>(header.height);
    out[3] = static_cast<uint8_t>(header.height >> 8);
    out[4] = static_cast<uint8_t>(header.format);
    out[5] = header.mipCount;
    out[6] = static_cast<uint8_t>(header.filterMode);
    out[7] = static_cast<uint8_t>(header.wrapMode);
}

Texture2D* Texture2D::CreateFromRaw(std::string_view name, std::span<const uint8_t> raw) {
    RawTextureHeader header;
    std::string error;
    if (!ParseRawHeader(raw, header, error)) {
        Debug::LogError("Texture2D: " + std::string(name) + ": " + error);
        return nullptr;
    }
    Texture2D* t = Object::Create<Texture2D>(name, header.width, header.height, header.format, header.mipCount);
    t->mFilterMode = header.filterMode;
    t->mWrapMode = header.wrapMode;
    // Keeps everything after the header, including further mip levels and any surplus; the size is
    // not trimmed to the mip count.
    t->mData.assign(raw.begin() + kRawHeaderSize, raw.end());
    return t;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    if (!mReadable) {
        Debug::LogError("Texture2D: " + name() + " is not readable; Apply ignored");
        return;
    }
    ++mApplyCount;
    // Only records that mips were asked for and exist; no level is computed from level 0.
    mMipsUpdated = updateMipmaps && mMipCount > 1;
    // Taken before the array may be dropped, so the uploaded size survives when the readable copy
    // does not.
    mUploadedSize = mData.size();
    if (makeNoLongerReadable) {
        mReadable = false;
        // Swapping with an empty vector releases the memory at once, which clear() need not do.
        std::vector<uint8_t>().swap(mData);
    }
}

bool Texture2D::LoadRawTextureData(std::span<const uint8_t> data) {
    if (!mReadable) {
        Debug::LogError("Texture2D: " + name() + " is not readable; LoadRawTextureData ignored");
        return false;
    }
    const int64_t level0 = LevelSize(mFormat, mWidth, mHeight);
    // Size, format and mip count stay as they are, so the new data must fit them; longer data is
    // kept whole.
    if (level0 < 0 || static_cast<int64_t>(data.size()) < level0) {
        Debug::LogError("Texture2D: " + name() + ": LoadRawTextureData with " + std::to_string(data.size()) +
                        " bytes, " + std::to_string(level0) + " needed");
        return false;
    }
    mData.assign(data.begin(), data.end());
    return true;
}

}  // namespace engine
