/*
 * Builds asset bundles in memory, writes them to a temporary folder and loads them back through
 * AssetBundle, checking the assets that come out and the error lines that failures leave. The byte
 * builders make the payloads, Encode packs them with AssetBundleLayout, Write puts the result on
 * disk, and the tests open the returned path. The fixture's log hook collects Error lines in
 * errors, which Logged searches, so a test that provokes several failures clears the list in
 * between. Loaded bundles and engine objects outlive a single test unless removed, which is why
 * TearDown unloads and destroys them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "engine/AssetBundle.h"
#include "engine/AssetBundleLayout.h"
#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ObjectTemplate.h"
#include "engine/Player.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetBundle;
using engine::AssetBundleLayout;
using engine::AssetKind;

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Gives a header followed by four bytes per pixel, all 0x7F: a 4 by 2 texture takes 8 + 4 * 2 * 4
// = 40 bytes. Widening w to size_t first keeps the product of two 16-bit sizes from overflowing
// int.
std::vector<uint8_t> RawTexture(uint16_t w, uint16_t h) {
    std::vector<uint8_t> out(engine::Texture2D::kRawHeaderSize + size_t{w} * h * 4, 0x7F);
    engine::RawTextureHeader header;
    header.width = w;
    header.height = h;
    header.format = engine::TextureFormat::RGBA32;
    header.wrapMode = engine::TextureWrapMode::Clamp;
    engine::Texture2D::EncodeRawHeader(header, out.data());
    return out;
}

// Writes the smallest plain WAV: the RIFF header, a 16-byte fmt chunk and a data chunk of 16-bit
// samples. The size fields are computed from the arguments, so the result is consistent for small
// inputs; the 32-bit products are not checked for overflow.
std::vector<uint8_t> Wav(uint16_t channels, uint32_t rate, uint32_t frames) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        // RIFF numbers are little-endian, so the low byte goes first whatever the byte order of
        // the host.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Two bytes per sample: 11025 stereo frames take 11025 * 2 * 2 = 44100 bytes.
    const uint32_t data = frames * channels * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk's header make 36, plus the samples.
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // Format tag 1 is uncompressed PCM.
    u16(1);
    u16(channels);
    u32(rate);
    // Bytes per second, then the bytes of one frame, then the bits per sample; all three must
    // agree with the channel count and the 16-bit samples.
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // The added bytes are zero, which is silence in signed 16-bit PCM.
    out.resize(out.size() + data);
    return out;
}

class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id separates test processes running at the same time, and the counter
        // separates the tests within one process.
        dir = fs::temp_directory_path() /
              ("quillon-bundle-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir);
        // The hook captures this, so it must be removed before the fixture goes away.
        hook = engine::Debug::AddLogHook([this](std::string_view text, std::string_view, engine::LogType type) {
            if (type == engine::LogType::Error) errors.emplace_back(text);
        });
    }
    // The hook goes first, so nothing logged during the clean-up reaches errors. Bundles are
    // unloaded together with their assets before the remaining objects are destroyed, and the
    // folder is deleted last.
    void TearDown() override {
        engine::Debug::RemoveLogHook(hook);
        for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles()) b->Unload(true);
        engine::Object::DestroyAll();
        fs::remove_all(dir);
    }

    struct Asset {
        AssetKind kind;
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> Encode(const std::vector<Asset>& assets) {
        std::vector<AssetBundleLayout::Source> sources;
        for (const Asset& a : assets) sources.push_back({a.kind, a.name, a.bytes});
        std::vector<uint8_t> out;
        std::string error;
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
        // so cannot stand in a function that returns a vector.
        EXPECT_TRUE(AssetBundleLayout::Encode(sources, out, error)) << error;
        return out;
    }
    // Holds one asset of each kind the tests use, with two deliberate twists. The text starts with
    // a UTF-8 byte order mark, which must not show up in the loaded text. The material names its
    // texture in lower case while the bundle stores it with capitals, so resolving it needs a
    // lookup that ignores case.
    std::vector<uint8_t> Sample() {
        return Encode({{AssetKind::TextAsset, "Assets/Data/ui/hello.txt", Bytes("\xEF\xBB\xBFhello")},
                       {AssetKind::Texture2D, "Assets/Data/ui/main.tex", RawTexture(4, 2)},
                       {AssetKind::Material, "Assets/Data/ui/main.mat",
                        Bytes(R"({"shader":"Unlit","mainTexture":"assets/data/ui/main.tex","color":[1,0.5,0,1]})")},
                       {AssetKind::ObjectTemplate, "Assets/Data/ui/panel.prefab",
                        Bytes(R"({"name":"Panel","layer":5,"children":[{"name":"Button","active":false}]})")},
                       {AssetKind::AudioClip, "Assets/Data/sound/click.wav", Wav(2, 22050, 11025)},
                       {AssetKind::Font, "Assets/Data/font/a.ttf", Bytes("font")}});
    }
    // Truncates an existing file, so one name can be reused from case to case. The stream closes
    // when the function returns, so the bytes have left its buffer before the caller opens the
    // path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Matches any part of a collected line, so a test need not spell out the path or other text
    // around the reason.
    bool Logged(std::string_view part) const {
        for (const std::string& e : errors) {
            if (e.find(part) != std::string::npos) return true;
        }
        return false;
    }

    fs::path dir;
    int hook = 0;
    std::vector<std::string> errors;
};

TEST_F(AssetBundleTest, LoadsEveryKindOfAsset) {
    AssetBundle* b = AssetBundle::LoadFromFile(Write("sample.bytes", Sample()));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name(), "sample.bytes");
    EXPECT_EQ(b->GetAllAssetNames().size(), 6u);
    EXPECT_TRUE(b->Contains("assets/data/UI/hello.txt"));

    auto* text = static_cast<engine::TextAsset*>(b->LoadAsset("Assets/Data/ui/hello.txt"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(text->name(), "hello");
    // A second load, with the path in another case, must give the same object and not a new copy.
    EXPECT_EQ(b->LoadAsset("assets/data/ui/hello.txt"), text);
    // A type that does not match gives null even though the asset exists and is already loaded.
    EXPECT_EQ(b->LoadAsset("Assets/Data/ui/hello.txt", engine::Texture2D::StaticType()), nullptr);

    auto* mat = static_cast<engine::Material*>(b->LoadAsset("Assets/Data/ui/main.mat", engine::Material::StaticType()));
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->shaderName(), "Unlit");
    EXPECT_EQ(mat->color(), (engine::Color{1, 0.5f, 0, 1}));
    ASSERT_TRUE(mat->mainTexture());
    // The material and a direct load share one texture object.
    EXPECT_EQ(mat->mainTexture(), b->LoadAsset("Assets/Data/ui/main.tex"));
    EXPECT_EQ(mat->mainTexture()->width(), 4);
    EXPECT_EQ(mat->mainTexture()->wrapMode(), engine::TextureWrapMode::Clamp);

    auto* tmpl = static_cast<engine::ObjectTemplate*>(b->LoadAsset("Assets/Data/ui/panel.prefab"));
    ASSERT_TRUE(tmpl);
    engine::GameObject* panel = tmpl->Instantiate();
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_EQ(panel->layer(), 5);

    auto* clip = static_cast<engine::AudioClip*>(b->LoadAsset("Assets/Data/sound/click.wav"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    // 11025 frames at 22050 per second last half a second.
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(b->LoadAllAssets().size(), 6u);
    EXPECT_EQ(b->LoadAllAssets(engine::Texture2D::StaticType()).size(), 1u);
    EXPECT_TRUE(errors.empty());

    // Unload(false) drops the bundle but leaves its loaded assets alive, so text may still be used
    // here while b may not.
    b->Unload(false);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_FALSE(text->destroyed());
    AssetBundle* again = AssetBundle::LoadFromFile(dir.string() + "/sample.bytes");
    ASSERT_TRUE(again);
    // A Ref tests false once its object is destroyed. A raw pointer could not show that, as it
    // would keep its old value after Unload(true).
    const engine::Ref<engine::Object> fresh = again->LoadAsset("Assets/Data/ui/hello.txt");
    ASSERT_TRUE(fresh);
    again->Unload(true);
    EXPECT_FALSE(fresh);
}

TEST_F(AssetBundleTest, OpensAtAnOffsetAndAsynchronously) {
    // The bundle starts 13 bytes into the file and is followed by four foreign bytes, so the
    // loader has to honour the offset and cannot take the end of the file for the end of the
    // bundle.
    std::vector<uint8_t> file = Bytes("package head ");
    const uint64_t offset = file.size();
    const std::vector<uint8_t> bundle = Sample();
    file.insert(file.end(), bundle.begin(), bundle.end());
    file.insert(file.end(), {'t', 'a', 'i', 'l'});
    const std::string path = Write("holder.lumo3", file);
    fs::create_directories(dir / "app" / "assets");
    fs::copy_file(path, dir / "app" / "assets" / "holder.lumo3");

    // The part before the exclamation mark is the folder app here, and the rest is a path inside
    // it. The operation finishes only when TickAll runs, and the asset load below follows the same
    // rule.
    auto open = AssetBundle::LoadFromFileAsync((dir / "app").string() + "!assets/holder.lumo3", offset);
    EXPECT_FALSE(open->isDone());
    engine::AsyncOperation::TickAll();
    ASSERT_TRUE(open->isDone());
    AssetBundle* b = open->assetBundle();
    ASSERT_TRUE(b);
    auto load = b->LoadAssetAsync("Assets/Data/ui/hello.txt");
    engine::AsyncOperation::TickAll();
    ASSERT_TRUE(load->isDone());
    ASSERT_TRUE(load->asset());
    EXPECT_EQ(static_cast<engine::TextAsset*>(load->asset())->text(), "hello");

    // No file exists at the place this path leads to, so a null result alone would prove little;
    // the log line shows that the name itself was refused.
    EXPECT_FALSE(AssetBundle::LoadFromFile((dir / "app").string() + "!assets/../holder.lumo3", offset));
    EXPECT_TRUE(Logged("refused unsafe name"));
}

TEST_F(AssetBundleTest, DamagedBundlesFailWithALogLine) {
    // A single small asset keeps the byte positions below easy to count. They belong to this exact
    // bundle, so a change to it or to the layout means counting them again.
    const std::vector<uint8_t> good = Encode({{AssetKind::TextAsset, "a.txt", Bytes("abc")}});
    struct Case {
        const char* what;
        size_t at;  // byte to change, or the size to cut to
        int value;  // new byte value, or -1 to cut
        // Part of the expected log line, so each case must fail for its own reason and not merely
        // fail.
        const char* reason;
    };
    const Case cases[] = {
        {"empty", 0, -1, "shorter than the bundle header"},
        {"cut in the header", 10, -1, "shorter than the bundle header"},
        {"cut in the table", 25, -1, "is cut off"},
        {"cut in the data", good.size() - 1, -1, "is cut off"},
        {"magic", 0, 'X', "bad magic"},
        {"version", 4, 2, "unsupported bundle version"},
        {"flags", 6, 1, "unknown bundle flags"},
        {"count", 8, 200, "does not fit"},
        {"table size", 12, 0xFF, "does not hold its table"},
        {"bundle size", 16, 0xFF, "is cut off"},
        {"kind", 20, 99, "unknown kind"},
        {"name length", 22, 0x40, "bad name length"},
        {"data offset", 20 + 4 + 5, 0x7F, "outside the bundle"},
        {"data size", 20 + 8 + 5, 0x7F, "outside the bundle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so it carries exactly one fault.
        std::vector<uint8_t> bad = good;
        if (c.value < 0) {
            bad.resize(c.at);
        } else {
            bad[c.at] = static_cast<uint8_t>(c.value);
        }
        // Several cases expect the same text, such as "is cut off"; without the clear, a line from
        // an earlier case could satisfy a later one.
        errors.clear();
        EXPECT_FALSE(AssetBundle::LoadFromFile(Write("bad.bytes", bad)));
        EXPECT_TRUE(Logged(c.reason)) << (errors.empty() ? "no error line" : errors.back());
    }
}

TEST_F(AssetBundleTest, AFileThatChangesAfterOpeningFailsCleanly) {
    const std::string path = Write("x.bytes", Sample());
    AssetBundle* b = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(b);
    // Asset bytes are read from the file on demand, not when the bundle is opened. Cutting the
    // file now therefore shows up as a failed load on a bundle that is still open.
    fs::resize_file(path, 40);
    EXPECT_EQ(b->LoadAsset("Assets/Data/ui/hello.txt"), nullptr);
    EXPECT_TRUE(Logged("cannot read Assets/Data/ui/hello.txt"));

    // Assets whose bytes do not check out fail alone.
    errors.clear();
    // Each of the first four assets is bad in its own way: 5 bytes where a header needs 8, a
    // material naming itself as its texture, 200 unclosed brackets, and a WAV that ends after its
    // first tag. The bundle itself is well formed, so it opens.
    AssetBundle* broken = AssetBundle::LoadFromFile(
        Write("y.bytes", Encode({{AssetKind::Texture2D, "t.tex", Bytes("short")},
                                 {AssetKind::Material, "m.mat", Bytes(R"({"mainTexture":"m.mat"})")},
                                 {AssetKind::ObjectTemplate, "p.prefab", Bytes(std::string(200, '['))},
                                 {AssetKind::AudioClip, "c.wav", Bytes("RIFF")},
                                 {AssetKind::TextAsset, "ok.txt", Bytes("ok")}})));
    ASSERT_TRUE(broken);
    // Only ok.txt comes back; failed assets are left out of the result and do not stop the others.
    EXPECT_EQ(broken->LoadAllAssets().size(), 1u);
    EXPECT_TRUE(Logged("cannot load t.tex: raw texture shorter than its 8-byte header"));
    EXPECT_TRUE(Logged("cannot load m.mat: material texture m.mat not found"));
    EXPECT_TRUE(Logged("cannot load p.prefab: nested too deeply"));
    EXPECT_TRUE(Logged("cannot load c.wav: not a RIFF/WAVE file"));
}

TEST_F(AssetBundleTest, RawTextureHeaderIsChecked) {
    struct Case {
        std::vector<uint8_t> raw;
        bool ok;
    };
    std::vector<uint8_t> good = RawTexture(4, 4);
    // Returns a copy of the good texture with one byte replaced, leaving good intact for the next
    // case.
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> r = good;
        r[at] = v;
        return r;
    };
    // The good texture is 8 + 4 * 4 * 4 = 72 bytes. Zeroing byte 0 wipes out the width, byte 5 may
    // be 3 but neither 0 nor 4, and the last case has 71 bytes, one short of its pixels.
    const Case cases[] = {
        {good, true},        {with(0, 0), false}, {with(4, 200), false},
        {with(5, 0), false}, {with(5, 3), true},  {with(5, 4), false},
        {with(6, 3), false}, {with(7, 4), false}, {std::vector<uint8_t>(good.begin(), good.end() - 1), false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        engine::RawTextureHeader header;
        std::string error;
        EXPECT_EQ(engine::Texture2D::ParseRawHeader(cases[i].raw, header, error), cases[i].ok) << i << " " << error;
    }
}

}  // namespace
