/*
 * Exercises textures from pixel storage to image files: creating them, reading and writing pixels,
 * decoding PNG and JPEG, copying from a render target and encoding again. Test images are built in
 * memory by helpers, with their rows given top first, while a texture stores its bottom row first,
 * so expected values are turned over. Some cases go through LoadImage to see what happens to the
 * texture, others straight to ImageDecoder to see the reason for a refusal. The closing test is
 * about layers on game objects and uses no texture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ImageDecoder.h"
#include "engine/RenderTexture.h"
#include "engine/Math.h"
#include "engine/Player.h"
#include "engine/Texture2D.h"
#include "support/ImageBytes.h"
#include "support/LogCapture.h"

namespace {

using engine::Color;
using engine::Texture2D;
using engine::TextureFormat;
using Bytes = std::vector<uint8_t>;
using testsupport::Jpeg;
using testsupport::JpegSetup;
using testsupport::Png;

// Fits a byte for x and y from 0 to 7: red reaches 210 and green falls to 45. In a larger picture
// the values wrap, as 30 * 9 = 270 becomes 14, which is harmless where only the success of
// decoding is checked.
engine::Color32 Gradient(int x, int y) {
    return {static_cast<uint8_t>(30 * x), static_cast<uint8_t>(255 - 30 * y), 128, 255};
}

class Texture2DTest : public ::testing::Test {
protected:
    engine::Player player;
};

TEST_F(Texture2DTest, CreateMakesZeroedPixelsWithTheMipChain) {
    Texture2D* t = Texture2D::Create("t", 8, 4, TextureFormat::RGBA32, true);
    ASSERT_TRUE(t);
    // The sizes are 8x4, 4x2, 2x1 and 1x1: a side that has reached 1 stays there while the other
    // is still halved. That is 32 + 8 + 2 + 1 = 43 pixels, or 172 bytes.
    EXPECT_EQ(t->mipmapCount(), 4);
    EXPECT_EQ(t->GetRawTextureData().size(), (32u + 8u + 2u + 1u) * 4u);
    EXPECT_EQ(t->GetPixel(3, 2), (Color{0, 0, 0, 0}));
    Texture2D* one = Texture2D::Create("one", 3, 3, TextureFormat::RGB24, false);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->mipmapCount(), 1);
    // 3 * 3 pixels of 3 bytes: rows are packed without padding, even where a row of 9 bytes is no
    // multiple of four.
    EXPECT_EQ(one->GetRawTextureData().size(), 27u);

    testsupport::LogCapture log;
    // An empty side, a side of 16385 and a format value outside the enum each give null and one
    // log line.
    EXPECT_EQ(Texture2D::Create("none", 0, 4), nullptr);
    EXPECT_EQ(Texture2D::Create("huge", 16385, 1), nullptr);
    EXPECT_EQ(Texture2D::Create("odd", 4, 4, static_cast<TextureFormat>(99)), nullptr);
    EXPECT_EQ(log.Count("Texture2D: cannot make"), 3);
}

TEST_F(Texture2DTest, PixelsInEveryByteFormat) {
    struct Case {
        TextureFormat format;
        Color written;
        Color read;
        Bytes bytes;
    };
    // Neither 0.5 nor 0.25 has an exact byte: 127.5 is stored as 128 and 63.75 as 64. That is why
    // the table keeps what is read apart from what was written.
    const Color c{1, 0.5f, 0, 0.25f};
    // The bytes follow the order in the format's name. Channels a format lacks are filled in on
    // reading: alpha as 1, the colour of Alpha8 as white, the green and blue of R8 as 0.
    const Case cases[] = {
        {TextureFormat::RGBA32, c, {1, 128 / 255.0f, 0, 64 / 255.0f}, {255, 128, 0, 64}},
        {TextureFormat::ARGB32, c, {1, 128 / 255.0f, 0, 64 / 255.0f}, {64, 255, 128, 0}},
        {TextureFormat::BGRA32, c, {1, 128 / 255.0f, 0, 64 / 255.0f}, {0, 128, 255, 64}},
        {TextureFormat::RGB24, c, {1, 128 / 255.0f, 0, 1}, {255, 128, 0}},
        {TextureFormat::Alpha8, c, {1, 1, 1, 64 / 255.0f}, {64}},
        {TextureFormat::R8, c, {1, 0, 0, 1}, {255}},
    };
    for (const Case& k : cases) {
        Texture2D* t = Texture2D::Create("t", 2, 2, k.format, false);
        t->SetPixel(1, 1, k.written);
        const auto data = t->GetRawTextureData();
        // Pixel (1, 1) of a 2 x 2 texture has index 1 * 2 + 1 = 3, the last one, so its bytes run
        // from here to the end of the data.
        const size_t at = 3 * k.bytes.size();
        EXPECT_EQ(Bytes(data.begin() + at, data.end()), k.bytes) << static_cast<int>(k.format);
        EXPECT_EQ(t->GetPixel(1, 1), k.read) << static_cast<int>(k.format);
        EXPECT_EQ(t->GetPixel(5, 9), k.read) << "reads outside are clamped to the edge";
        t->SetPixel(2, 0, Color{});
        t->SetPixel(-1, 0, Color{});
        EXPECT_EQ(t->GetPixel(1, 0), t->GetPixel(0, 0)) << "writes outside are dropped";
    }
    testsupport::LogCapture log;
    Texture2D* packed = Texture2D::Create("packed", 4, 4, TextureFormat::RGB565, false);
    // In a packed format the write is dropped and the read gives opaque white. Both calls log,
    // hence the count of 2.
    packed->SetPixel(0, 0, c);
    EXPECT_EQ(packed->GetPixel(0, 0), (Color{1, 1, 1, 1}));
    EXPECT_EQ(log.Count("holds no bytes a channel"), 2);
}

TEST_F(Texture2DTest, PngImagesDecodeToExactPixelsBottomRowFirst) {
    struct Case {
        const char* what;
        Bytes png;
        std::vector<engine::Color32> pixels;  // bottom row first
    };
    // Worked values: the 2-bit samples 0, 1, 2, 3 are scaled by 85 to fill 0 to 255. The tRNS list
    // covers palette entries 0 and 1 only, so entry 2 is opaque. Of 16-bit samples the high byte
    // is kept, so 0x1234 gives 0x12.
    const Case cases[] = {
        {"RGBA",
         Png(2, 2, 6, 8, {{255, 0, 0, 255, 0, 255, 0, 128}, {0, 0, 255, 0, 10, 20, 30, 40}}),
         {{0, 0, 255, 0}, {10, 20, 30, 40}, {255, 0, 0, 255}, {0, 255, 0, 128}}},
        {"grey", Png(3, 1, 0, 8, {{0, 77, 255}}), {{0, 0, 0, 255}, {77, 77, 77, 255}, {255, 255, 255, 255}}},
        {"2-bit grey",
         Png(4, 1, 0, 2, {{0b00011011}}),
         {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        {"palette with transparency",
         Png(3, 1, 3, 8, {{2, 0, 1}}, {{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}}, {"tRNS", {0, 128}}}),
         {{70, 80, 90, 255}, {10, 20, 30, 0}, {40, 50, 60, 128}}},
        {"16-bit RGB", Png(1, 1, 2, 16, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}}), {{0x12, 0xAB, 0xFF, 255}}},
    };
    for (const Case& c : cases) {
        // Starts with another size, another format and a mip chain, so the checks below show that
        // LoadImage replaces all three.
        Texture2D* t = Texture2D::Create("t", 1, 1, TextureFormat::ARGB32, true);
        ASSERT_TRUE(t->LoadImage(c.png)) << c.what;
        EXPECT_EQ(t->format(), TextureFormat::RGBA32) << c.what;
        EXPECT_EQ(t->mipmapCount(), 1);
        // No Apply is called here; loading counts as one by itself.
        EXPECT_EQ(t->applyCount(), 1) << "uploaded";
        const int width = t->width();
        ASSERT_EQ(static_cast<size_t>(width * t->height()), c.pixels.size()) << c.what;
        const auto data = t->GetRawTextureData();
        for (size_t i = 0; i < c.pixels.size(); ++i) {
            const engine::Color32 p{data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]};
            EXPECT_EQ(p, c.pixels[i]) << c.what << " pixel " << i;
        }
    }
}

TEST_F(Texture2DTest, JpegImagesDecodeToRgbWithinTwo) {
    Texture2D* t = Texture2D::Create("photo", 2, 2);
    // JPEG loses detail, so channels are compared within 2 and not exactly. It has no alpha, which
    // makes the texture RGB24.
    ASSERT_TRUE(t->LoadImage(Jpeg(8, 8, Gradient)));
    EXPECT_EQ(t->format(), TextureFormat::RGB24);
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 8);
    const auto data = t->GetRawTextureData();
    ASSERT_EQ(data.size(), 8u * 8 * 3);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const engine::Color32 want = Gradient(x, 7 - y);  // the texture's row 0 is the image's bottom row
            const uint8_t* p = &data[(y * 8 + x) * 3];
            EXPECT_NEAR(p[0], want.r, 2) << x << "," << y;
            EXPECT_NEAR(p[1], want.g, 2) << x << "," << y;
            EXPECT_NEAR(p[2], want.b, 2) << x << "," << y;
        }
    }
}

TEST_F(Texture2DTest, BadOrOversizedImagesLeaveTheTextureAsItWas) {
    const Bytes png = Png(2, 2, 6, 8, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}});
    const Bytes jpeg = Jpeg(8, 8, Gradient);
    auto sof = jpeg;  // the frame header: FF C0, length, precision, height, width
    // Only the first frame header is changed. The height is stored high byte first at offsets 5
    // and 6 from the marker, and 0x2710 is 10000. The pixel data still belongs to 8 rows, so the
    // refusal has to come from the header.
    for (size_t i = 0; i + 9 < sof.size(); ++i) {
        if (sof[i] == 0xFF && sof[i + 1] == 0xC0) {
            sof[i + 5] = 0x27, sof[i + 6] = 0x10;  // 10000 rows
            break;
        }
    }
    // Copies the first n bytes; n must not exceed the size.
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    Bytes garbage(300);
    // A fixed pattern looks random enough and is the same on every run, so a failure can be
    // repeated.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    // The first 8 bytes are the PNG signature, so the garbage gets past the check of the file's
    // kind and into the PNG reader.
    Bytes pngGarbage = cut(png, 8);
    pngGarbage.insert(pngGarbage.end(), garbage.begin(), garbage.end());
    Bytes jpegGarbage = {0xFF, 0xD8, 0xFF};
    jpegGarbage.insert(jpegGarbage.end(), garbage.begin(), garbage.end());
    // A PNG ends with a 12-byte IEND chunk. Cutting 20 bytes therefore also takes the IDAT
    // checksum and 4 bytes of its data, while cutting 4 takes only the checksum of IEND. In the
    // size cases 8193 is one over the limit, and 8192 * 2049 is one row over 16 Mi pixels though
    // each side is allowed.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"PNG signature, then garbage", pngGarbage},
        {"JPEG start, then garbage", jpegGarbage},
        {"PNG cut in its data", cut(png, png.size() - 20)},
        {"PNG cut before its end", cut(png, png.size() - 4)},
        {"JPEG cut in its data", cut(jpeg, jpeg.size() / 2)},
        {"PNG wider than 8192", Png(8193, 1, 6, 8, {})},
        {"PNG of more than 16 Mi pixels", Png(8192, 2049, 6, 8, {})},
        {"JPEG taller than 8192", sof},
    };
    for (const auto& c : cases) {
        Texture2D* t = Texture2D::Create("kept", 4, 2, TextureFormat::ARGB32, false);
        t->SetPixel(1, 1, {1, 0, 0, 1});
        // Copied out, because the span shows the texture's own memory and would change along with
        // it.
        const Bytes before(t->GetRawTextureData().begin(), t->GetRawTextureData().end());
        EXPECT_FALSE(t->LoadImage(c.bytes)) << c.what;
        EXPECT_EQ(t->width(), 4) << c.what;
        EXPECT_EQ(t->height(), 2);
        EXPECT_EQ(t->format(), TextureFormat::ARGB32);
        EXPECT_EQ(Bytes(t->GetRawTextureData().begin(), t->GetRawTextureData().end()), before) << c.what;
        // A failed load must not count as an upload either.
        EXPECT_EQ(t->applyCount(), 0);
    }
    // Refused from the header, before the pixels are read or made.
    for (const auto& [bytes, message] :
         {std::pair{Png(8193, 1, 6, 8, {}), "PNG too large"}, std::pair{Png(8192, 2049, 6, 8, {}), "PNG too large"},
          std::pair{sof, "JPEG too large"}}) {
        // The decoder is called directly to see the message. Both PNGs are built with no rows at
        // all, so a decoder that went on to the pixels would fail with another reason.
        engine::ImageDecoder::Image image;
        std::string error;
        EXPECT_FALSE(engine::ImageDecoder::Decode(bytes, image, error));
        EXPECT_EQ(error, message);
    }
}

// Ancillary chunks are skipped unread: text chunks that inflate to megabytes, profiles,
// gamma, unknown chunks, before the pixels and after them. The picture is the same, and
// tRNS, the one such chunk the decoder uses, still makes its colour transparent.
TEST_F(Texture2DTest, AncillaryPngChunksChangeNoPixel) {
    const Bytes row{10, 0, 20, 0, 30, 0, 11, 0, 20, 0, 30, 0};  // 16-bit RGB, two pixels
    // The key equals the first pixel of the row in all three samples, and the second pixel differs
    // in red. So only the first may turn transparent.
    const std::pair<const char*, Bytes> key{"tRNS", {10, 0, 20, 0, 30, 0}};
    const Bytes plain = Png(2, 1, 2, 16, {row}, {key});
    // A megabyte of text that packs very small; the busy file carries it five times and must still
    // stay below 8 KiB.
    const Bytes text = testsupport::CompressedText(1 << 20);
    std::vector<std::pair<const char*, Bytes>> before = {
        {"gAMA", {0, 0, 0x5B, 0x8F}}, {"sRGB", {0}}, {"cHRM", Bytes(32, 1)}, {"sBIT", {3, 3, 3}},
        {"iCCP", {'p', 0, 0, 0x78, 0x9C, 0x03, 0x00}}, {"tEXt", {'k', 0, 'v'}}, {"iTXt", {'k', 0, 0, 0, 0, 0, 'v'}},
        {"eXIf", {'M', 'M', 0, 42}}, {"pHYs", Bytes(9, 0)}, {"quIl", Bytes(40, 7)}, key, {"bKGD", {0, 1, 0, 2, 0, 3}}};
    for (int i = 0; i < 4; ++i) before.push_back({"zTXt", text});
    Bytes busy = Png(2, 1, 2, 16, {row}, before);
    // IEND has to be the last chunk. Its 12 bytes are taken off, the extra chunks go in after the
    // pixel data, and it is put back.
    const Bytes end(busy.end() - 12, busy.end());  // IEND
    busy.resize(busy.size() - end.size());
    testsupport::Chunk(busy, "zTXt", text);
    testsupport::Chunk(busy, "tEXt", {'k', 0, 'v'});
    busy.insert(busy.end(), end.begin(), end.end());
    ASSERT_LT(busy.size(), 8u << 10) << "a small file";

    Texture2D* want = Texture2D::Create("plain", 1, 1);
    Texture2D* got = Texture2D::Create("busy", 1, 1);
    ASSERT_TRUE(want->LoadImage(plain));
    std::string error;
    ASSERT_TRUE(got->LoadImage(busy, error)) << error;
    const Bytes pixels(got->GetRawTextureData().begin(), got->GetRawTextureData().end());
    EXPECT_EQ(pixels, Bytes(want->GetRawTextureData().begin(), want->GetRawTextureData().end()));
    // The values are also spelled out, since two pictures that were wrong in the same way would
    // pass the comparison above. The first pixel has alpha 0, the second 255.
    EXPECT_EQ(pixels, (Bytes{10, 20, 30, 0, 11, 20, 30, 255}));
}

// A refused file says why, in the decoder's words; CMYK and YCCK JPEGs are refused.
TEST_F(Texture2DTest, RefusedImagesGiveTheDecodersReason) {
    const Bytes png = Png(2, 2, 6, 8, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}});
    Bytes badChecksum = png;
    // IEND takes up the last 12 bytes, which puts this one just before it. Flipping all its bits
    // is sure to change it.
    badChecksum[badChecksum.size() - 13] ^= 0xFF;  // the last byte of the IDAT checksum
    // The signature stays in front and a valid text chunk is put between it and the header, so
    // only the order of the chunks is wrong.
    Bytes textFirst(png.begin(), png.begin() + 8);
    testsupport::Chunk(textFirst, "tEXt", {'k', 0, 'v'});
    textFirst.insert(textFirst.end(), png.begin() + 8, png.end());
    // Four channels of differing values; x goes up to 7, so the first reaches 140 and fits its
    // byte.
    const auto ink = [](int x, int y) { return engine::Color32{static_cast<uint8_t>(x * 20), 40, 60, 80}; };
    JpegSetup cmyk;
    cmyk.space = JCS_CMYK;
    JpegSetup ycck;
    ycck.space = JCS_YCCK;
    const Bytes jpeg = Jpeg(8, 8, Gradient);
    // Reasons are compared whole. Some, such as the CRC and premature end messages, are the image
    // libraries' own words, so a library that words them differently fails here.
    const struct {
        const char* what;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"PNG cut short", Bytes(png.begin(), png.end() - 20), "PNG data cut off"},
        {"PNG with a bad checksum", badChecksum, "IDAT: CRC error"},
        {"PNG whose header is not first", textFirst, "missing IHDR"},
        {"CMYK JPEG", Jpeg(8, 8, ink, cmyk), "JPEG in CMYK or YCCK colour"},
        {"YCCK JPEG", Jpeg(8, 8, ink, ycck), "JPEG in CMYK or YCCK colour"},
        {"JPEG cut short", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)),
         "Premature end of JPEG file"},
        {"neither", Bytes(40, 'x'), "not a PNG or JPEG image"},
    };
    for (const auto& c : cases) {
        Texture2D* t = Texture2D::Create("t", 2, 2);
        std::string error;
        EXPECT_FALSE(t->LoadImage(c.bytes, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        // The texture keeps its size after a refusal that gives a reason, too.
        EXPECT_EQ(t->width(), 2) << c.what;
    }
}

// Every scan of a progressive JPEG is a pass over the blocks it covers: the passes of
// a file are bounded by its size, and small pictures keep a generous cap of scans.
TEST_F(Texture2DTest, ProgressiveJpegScansAreBoundedByThePicturesSize) {
    JpegSetup ordinary;
    ordinary.progressive = true;
    ordinary.subsample = true;
    // A 16 x 16 picture has 4 blocks a component, so 200 scans visit 800. A 1024 x 1024 one has
    // 16384, and 32 scans already visit 524288. The cap on scans is therefore far lower for the
    // large picture: between 32 and 40, against between 200 and 501 for the small one.
    const struct {
        const char* what;
        Bytes bytes;
        bool decodes;
    } cases[] = {
        {"the library's own progression", Jpeg(256, 256, Gradient, ordinary), true},
        {"a small picture of 200 scans", testsupport::ManyScanJpeg(16, 16, 200), true},
        {"a small picture of 501 scans", testsupport::ManyScanJpeg(16, 16, 501), false},
        {"32 passes over every block", testsupport::ManyScanJpeg(1024, 1024, 32), true},
        {"40 passes over every block", testsupport::ManyScanJpeg(1024, 1024, 40), false},
    };
    for (const auto& c : cases) {
        // The files stay below 40 KiB, so their length in bytes gives no hint of the work they ask
        // for.
        ASSERT_LT(c.bytes.size(), 40u << 10) << c.what;
        engine::ImageDecoder::Image image;
        std::string error;
        EXPECT_EQ(engine::ImageDecoder::Decode(c.bytes, image, error), c.decodes) << c.what << ": " << error;
        if (!c.decodes) {
            EXPECT_EQ(error, "JPEG with too many scans for its size") << c.what;
        }
    }
    // Success alone does not show that the many scans add up to a picture; this one must come out
    // as even mid-grey.
    engine::ImageDecoder::Image flat;
    std::string error;
    ASSERT_TRUE(engine::ImageDecoder::Decode(testsupport::ManyScanJpeg(16, 16, 200), flat, error)) << error;
    for (uint8_t v : flat.pixels) EXPECT_NEAR(v, 128, 1);
}

}  // namespace

namespace {

TEST_F(Texture2DTest, ReadPixelsTakesTheActiveTargetsRenderAndEncodesBothFormats) {
    // The screen size is static. Resetting it in a destructor also covers the ASSERT lines, which
    // leave the test early.
    struct ScreenBack {
        ~ScreenBack() { engine::Screen::Reset(); }
    } screenBack;
    engine::Screen::SetSize(64, 32);
    engine::GameObject* go = engine::GameObject::Create("cam");
    auto* camera = go->AddComponent<engine::Camera>();
    // Nothing else is in the scene, so the whole target takes this colour. The alpha of 0.5 is
    // stored as 128.
    camera->set_backgroundColor({1, 0, 0, 0.5f});
    engine::RenderTexture* target = engine::RenderTexture::GetTemporary(64, 32, 24, engine::RenderTextureFormat::ARGB32);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(engine::RenderTexture::temporaryCount(), 1);
    camera->set_targetTexture(target);
    // The target must be rendered before it is read, and ReadPixels reads whichever target is
    // active, so both steps come before the first read.
    camera->Render();
    engine::RenderTexture::active = target;

    // A rectangle partly outside the target leaves the pixels it does not reach.
    Texture2D* argb = Texture2D::Create("argb", 10, 4, TextureFormat::ARGB32, false);
    // The target is 64 x 32, so from (58, 30) only 6 columns and 2 rows exist. Pixel (5, 1) is the
    // last one written, while (6, 0) and (0, 2) keep the zeros they were made with.
    argb->ReadPixels({58, 30, 10, 4}, 0, 0);
    argb->Apply();
    EXPECT_EQ(argb->GetPixel(0, 0), (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(argb->GetPixel(5, 1), (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(argb->GetPixel(6, 0), (Color{0, 0, 0, 0}));
    EXPECT_EQ(argb->GetPixel(0, 2), (Color{0, 0, 0, 0}));

    Texture2D* rgb = Texture2D::Create("rgb", 5, 3, TextureFormat::RGB24, false);
    // No Apply follows: encoding works from the pixels held by the texture. A row of 5 * 3 = 15
    // bytes would also show any wrong padding.
    rgb->ReadPixels({0, 0, 5, 3}, 0, 0);
    struct Case {
        Texture2D* texture;
        bool jpeg;
        int channels;
    };
    // The ARGB texture is encoded both ways. Its JPEG has no alpha, so `channels` is used only for
    // the PNG checks.
    for (const Case& c : {Case{argb, false, 4}, Case{rgb, false, 3}, Case{argb, true, 3}}) {
        const Bytes file = c.jpeg ? c.texture->EncodeToJPG(100) : c.texture->EncodeToPNG();
        EXPECT_EQ(c.jpeg ? engine::ImageDecoder::IsJpeg(file) : engine::ImageDecoder::IsPng(file), true);
        engine::ImageDecoder::Image image;
        std::string error;
        ASSERT_TRUE(engine::ImageDecoder::Decode(file, image, error)) << error;
        EXPECT_EQ(image.width, static_cast<uint32_t>(c.texture->width()));
        EXPECT_EQ(image.height, static_cast<uint32_t>(c.texture->height()));
        // The bottom-left pixel, red; a PNG keeps the alpha.
        EXPECT_NEAR(image.pixels[0], 255, 2);
        EXPECT_NEAR(image.pixels[1], 0, 2);
        if (!c.jpeg) {
            // A decoded PNG has four bytes a pixel, with 255 filled in where the texture has no
            // alpha. In a JPEG, index 3 would be the red of the next pixel.
            EXPECT_EQ(image.pixels[3], c.channels == 4 ? 128 : 255);
        }
    }

    // The camera lets go of the target before it is released, so it is not left holding one that
    // has been given back. Releasing also clears `active`, which still pointed to it.
    camera->set_targetTexture(nullptr);
    engine::RenderTexture::ReleaseTemporary(target);
    EXPECT_EQ(engine::RenderTexture::temporaryCount(), 0);
    EXPECT_EQ(engine::RenderTexture::active.get(), nullptr);
    EXPECT_EQ(engine::RenderTexture::GetTemporary(0, 5), nullptr);

    // Without a target the (headless) screen reads opaque black.
    Texture2D* screen = Texture2D::Create("screen", 2, 2, TextureFormat::RGBA32, false);
    // `active` is null since the release, so this reads the screen.
    screen->ReadPixels({0, 0, 2, 2}, 0, 0);
    EXPECT_EQ(screen->GetPixel(1, 1), (Color{0, 0, 0, 1}));
    // A format without bytes a channel encodes nothing.
    testsupport::LogCapture log;
    EXPECT_TRUE(Texture2D::Create("etc", 4, 4, TextureFormat::ETC2_RGB, false)->EncodeToPNG().empty());
}

// The inactive object sits in the middle of the chain, so reaching "deep" proves that the walk
// goes through it and does not stop there. "other" has no parent in common and keeps layer 0.
TEST(GameObjectLayerTest, SetLayerRecursivelyReachesInactiveDescendants) {
    engine::Player player;
    engine::GameObject* root = engine::GameObject::Create("root");
    engine::GameObject* off = engine::GameObject::Create("off", root);
    off->SetActive(false);
    engine::GameObject* deep = engine::GameObject::Create("deep", off);
    engine::GameObject* other = engine::GameObject::Create("other");
    root->SetLayerRecursively(11);
    EXPECT_EQ(root->layer(), 11);
    EXPECT_EQ(off->layer(), 11);
    EXPECT_EQ(deep->layer(), 11);
    EXPECT_EQ(other->layer(), 0);
}

}  // namespace
