#include "engine/Texture2D.h"

#include "engine/Debug.h"

namespace engine {
namespace {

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

}  // namespace

int64_t Texture2D::LevelSize(TextureFormat format, int width, int height) {
    FormatInfo info{};
    if (!Info(format, info) || width <= 0 || height <= 0) return -1;
    if (info.block) return static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) * info.bytes;
    return static_cast<int64_t>(width) * height * info.bytes;
}

bool Texture2D::ParseRawHeader(std::span<const uint8_t> raw, RawTextureHeader& header, std::string& error) {
    if (raw.size() < kRawHeaderSize) {
        error = "raw texture shorter than its 8-byte header";
        return false;
    }
    const uint8_t* p = raw.data();
    header.width = static_cast<uint16_t>(p[0] | (p[1] << 8));
    header.height = static_cast<uint16_t>(p[2] | (p[3] << 8));
    header.format = static_cast<TextureFormat>(p[4]);
    header.mipCount = p[5];
    if (header.width == 0 || header.height == 0) {
        error = "raw texture of size " + std::to_string(header.width) + "x" + std::to_string(header.height);
        return false;
    }
    const int64_t level0 = LevelSize(header.format, header.width, header.height);
    if (level0 < 0) {
        error = "raw texture in unknown format " + std::to_string(p[4]);
        return false;
    }
    if (header.mipCount < 1 || header.mipCount > LevelCount(header.width, header.height)) {
        error = "raw texture with " + std::to_string(header.mipCount) + " mip levels";
        return false;
    }
    if (p[6] > static_cast<uint8_t>(FilterMode::Trilinear) ||
        p[7] > static_cast<uint8_t>(TextureWrapMode::MirrorOnce)) {
        error = "raw texture with unknown filter or wrap mode";
        return false;
    }
    header.filterMode = static_cast<FilterMode>(p[6]);
    header.wrapMode = static_cast<TextureWrapMode>(p[7]);
    if (static_cast<int64_t>(raw.size() - kRawHeaderSize) < level0) {
        error = "raw texture data of " + std::to_string(raw.size() - kRawHeaderSize) + " bytes, " +
                std::to_string(level0) + " needed";
        return false;
    }
    return true;
}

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
    t->mData.assign(raw.begin() + kRawHeaderSize, raw.end());
    return t;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    if (!mReadable) {
        Debug::LogError("Texture2D: " + name() + " is not readable; Apply ignored");
        return;
    }
    ++mApplyCount;
    mMipsUpdated = updateMipmaps && mMipCount > 1;
    mUploadedSize = mData.size();
    if (makeNoLongerReadable) {
        mReadable = false;
        std::vector<uint8_t>().swap(mData);
    }
}

bool Texture2D::LoadRawTextureData(std::span<const uint8_t> data) {
    if (!mReadable) {
        Debug::LogError("Texture2D: " + name() + " is not readable; LoadRawTextureData ignored");
        return false;
    }
    const int64_t level0 = LevelSize(mFormat, mWidth, mHeight);
    if (level0 < 0 || static_cast<int64_t>(data.size()) < level0) {
        Debug::LogError("Texture2D: " + name() + ": LoadRawTextureData with " + std::to_string(data.size()) +
                        " bytes, " + std::to_string(level0) + " needed");
        return false;
    }
    mData.assign(data.begin(), data.end());
    return true;
}

}  // namespace engine
