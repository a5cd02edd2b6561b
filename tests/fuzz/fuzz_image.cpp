// Decodes arbitrary bytes as a PNG or JPEG image into a texture. A decode either fails
// and leaves the texture exactly as it was, or gives an image within the size limits
// whose pixels fill it, bottom row first. A real PNG or JPEG file is an input as it
// stands; other bytes get a signature in place of their first byte, which picks the
// signature, so the decoders see most of them. The input's length picks the texture's
// format.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/ImageDecoder.h"
#include "engine/Object.h"
#include "engine/Texture2D.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::vector<uint8_t> framed;
    std::span<const uint8_t> input = bytes;
    using engine::ImageDecoder;
    if (size > 0 && !ImageDecoder::IsPng(bytes) && !ImageDecoder::IsJpeg(bytes) && data[0] % 3 != 0) {
        static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        static constexpr uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
        if (data[0] % 3 == 1) {
            framed.assign(kPng, kPng + 8);
        } else {
            framed.assign(kJpeg, kJpeg + 3);
        }
        framed.insert(framed.end(), data + 1, data + size);
        input = framed;
    }
    const auto format = size % 2 ? engine::TextureFormat::RGB24 : engine::TextureFormat::ARGB32;
    engine::Texture2D* t = engine::Texture2D::Create("fuzz", 3, 2, format, false);
    Check(t != nullptr);
    t->SetPixel(1, 1, {1, 0.5f, 0, 1});
    const std::vector<uint8_t> before(t->GetRawTextureData().begin(), t->GetRawTextureData().end());
    if (t->LoadImage(input)) {
        const auto w = static_cast<uint64_t>(t->width()), h = static_cast<uint64_t>(t->height());
        Check(w >= 1 && h >= 1 && w <= engine::ImageDecoder::kMaxSide && h <= engine::ImageDecoder::kMaxSide);
        Check(w * h <= engine::ImageDecoder::kMaxPixels);
        const uint64_t channels = t->format() == engine::TextureFormat::RGBA32 ? 4 : 3;
        Check(t->format() == engine::TextureFormat::RGBA32 || t->format() == engine::TextureFormat::RGB24);
        Check(t->GetRawTextureData().size() == w * h * channels);
        Check(t->mipmapCount() == 1);
        (void)t->GetPixel(static_cast<int>(w) - 1, static_cast<int>(h) - 1);
    } else {
        Check(t->width() == 3 && t->height() == 2 && t->format() == format);
        Check(std::vector<uint8_t>(t->GetRawTextureData().begin(), t->GetRawTextureData().end()) == before);
    }
    engine::Object::DestroyImmediate(t);
    return 0;
}
