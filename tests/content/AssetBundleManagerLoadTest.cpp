/*
 * Takes AssetBundleManager's loads from request to result: plain and asynchronous loads, loose
 * files that override built-in ones, raw textures, and templates that wait for dependencies. A
 * test writes content below resources() or res(), starts a load, and then moves it on by hand
 * through the worker, the request pump and the engine's tick. The catalogue, the worker, the
 * pending engine operations and GameGlobal::IsAppStarted are shared between tests, so the fixture
 * prepares them before each one. That flag sets the pace: while it is false one pump takes the
 * whole backlog, and once true it keeps to budgets per frame.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/RawAsset.h"
#include "engine/Application.h"
#include "engine/AsyncOperation.h"
#include "engine/Player.h"
#include "engine/GameObject.h"
#include "engine/Shader.h"
#include "engine/TextAsset.h"
#include "engine/Time.h"
#include "content/MaterialRef.h"
#include "content/MeshRef.h"
#include "content/PrefabRef.h"
#include "engine/Mesh.h"

namespace {

using namespace contenttest;
using quillon::AssetBundleManager;
using quillon::AssetBundleWorker;
using quillon::Request;

// Built-in resources only, a `res/` override folder, and the worker (pumped by hand).
class AssetBundleManagerLoadTest : public ContentFixture {
protected:
    // The base runs first because the next lines build on persistent(). IsAppStarted begins as
    // false, so a test about per-frame budgets has to set it itself.
    void SetUp() override {
        ContentFixture::SetUp();
        fs::create_directories(persistent() / "res");
        quillon::AssetBundleUri::Reset();
        player = std::make_unique<engine::Player>();
        AssetBundleManager::Init();
        AssetBundleWorker::Init();
        quillon::GameGlobal::IsAppStarted = false;
    }
    // The player and the engine operations still pending go before the base cleans up, so an
    // unfinished load of one test is not ticked in the next.
    void TearDown() override {
        player.reset();
        engine::AsyncOperation::ClearAll();
        quillon::GameGlobal::IsAppStarted = false;
        ContentFixture::TearDown();
    }
    fs::path res() const { return persistent() / "res"; }
    // The order matters: the engine's operations tick last, so a load that the pump starts in this
    // frame can finish in the tick but is noticed by the pump in the next one. That is why the
    // tests give a load several frames.
    void Frame() {
        AssetBundleWorker::DoUpdateMain();
        AssetBundleManager::DoUpdateRequests();
        engine::AsyncOperation::TickAll();
    }
    std::unique_ptr<engine::Player> player;
};

// A second load of a name whose load is still active joins the same Request and raises its
// RefCount, so each caller owes one Release. The count goes 2, 1, 0 here, and the request lets go
// of its entry at 0.
TEST_F(AssetBundleManagerLoadTest, TwoLoadsShareOneRequestThatReturnsToItsPoolAfterTwoReleases) {
    WriteText(resources() / "cfg" / "a.txt", "A");
    Request* r1 = AssetBundleManager::LoadAsync("cfg/a");
    Request* r2 = AssetBundleManager::LoadAsync("cfg/a");
    ASSERT_EQ(r1, r2);
    EXPECT_EQ(r1->RefCount, 2);
    EXPECT_FALSE(AssetBundleManager::DestroyAsset("cfg/a")) << "refused while its load is active";
    for (int i = 0; i < 5 && !r1->IsDone(); ++i) Frame();
    ASSERT_TRUE(r1->IsDone());
    auto* text = dynamic_cast<quillon::RawAsset_Text*>(r1->data());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text->source(), "A");
    r1->Release();
    EXPECT_NE(r1->mAssetInfo, nullptr) << "one holder left";
    r2->Release();
    // r1 may still be read here because the request object outlives its last Release: it waits in
    // a pool with its entry cleared.
    EXPECT_EQ(r1->mAssetInfo, nullptr);
    // Takes a request from the pool for an unrelated name; the same address coming back shows that
    // the last Release returned it. It is not posted to the worker, so the test disposes of it
    // directly.
    auto* again = AssetBundleManager::GetBundleRequest(AssetBundleManager::GetAssetInfo("x/y"),
                                                       quillon::BundleRequest::State::None);
    EXPECT_EQ(static_cast<Request*>(again), r1) << "back in its pool";
    again->OnDispose();
}

// The first failure is kept on the catalogue entry. Later loads of the name find it there, so they
// log nothing, and an asynchronous one is done before any pump has run.
TEST_F(AssetBundleManagerLoadTest, LoadOfAnUnknownNameFailsOnceLoudlyThenSilently) {
    testsupport::LogCapture log;
    EXPECT_EQ(AssetBundleManager::Load("png/none"), nullptr);
    EXPECT_EQ(log.Count("Asset Error : Commit null png/none"), 1) << log.Dump();
    log.Clear();
    EXPECT_EQ(AssetBundleManager::Load("png/none"), nullptr);
    EXPECT_FALSE(log.Has("png/none"));
    Request* r = AssetBundleManager::LoadAsync("png/none");
    EXPECT_TRUE(r->IsDone()) << "a failed entry answers at once";
    EXPECT_EQ(r->data(), nullptr);
    r->Release();
}

// The requested type decides the form of a built-in text: TextAsset from the template call,
// RawAsset_Text when RawAsset is asked for. Each load uses a name of its own, so no earlier result
// plays a part.
TEST_F(AssetBundleManagerLoadTest, BuiltInTextLoadsAsRawAsset) {
    WriteText(resources() / "lua" / "m.bytes", "return 1");
    EXPECT_NE(AssetBundleManager::Load<engine::TextAsset>("lua/m"), nullptr) << "the plain load gives the text asset";
    engine::Object* obj = AssetBundleManager::Load("lua/n", quillon::RawAsset::StaticType());
    EXPECT_EQ(obj, nullptr);
    WriteText(resources() / "lua" / "t.bytes", "text");
    obj = AssetBundleManager::Load("lua/t", quillon::RawAsset::StaticType());
    ASSERT_NE(dynamic_cast<quillon::RawAsset_Text*>(obj), nullptr);
    EXPECT_EQ(*static_cast<quillon::RawAsset*>(obj)->source(), "text");
}

TEST_F(AssetBundleManagerLoadTest, ShadersAndAnimatorControllersLoadByName) {
    WriteText(resources() / "gl-shader" / "UI" / "Unlit - Text.shader",
              R"({"name": "Unlit/Text", "queue": 3000, "properties": [{"name": "_MainTex", "type": "Texture"}]})");
    WriteText(resources() / "anim" / "open.anim", R"({"length": 0.5})");
    WriteText(resources() / "ui" / "popup.controller",
              R"({"layers": [{"states": [{"name": "Open", "clip": "anim/open"}]}]})");
    // The override replaces no clips and just names its base, so the state read from it below,
    // Open, has to come from ui/popup.
    WriteText(resources() / "ui" / "quick.overrideController", R"({"controller": "ui/popup", "clips": []})");

    engine::Shader* shader = AssetBundleManager::ABLoadShader("gl-shader/UI/Unlit - Text");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->name(), "Unlit/Text");
    EXPECT_EQ(shader->renderQueue(), 3000);
    EXPECT_EQ(AssetBundleManager::ABLoadShader("ui/popup"), nullptr) << "not a shader";

    engine::AnimatorController* popup = AssetBundleManager::ABLoadRuntimeAnimator("ui/popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Clip(0, 0)->length(), 0.5f);
    engine::AnimatorController* quick = AssetBundleManager::ABLoadRuntimeAnimator("ui/quick");
    ASSERT_NE(quick, nullptr) << "an override is an animator controller too";
    EXPECT_EQ(quick->layers()[0].states[0].name, "Open");
    engine::AnimatorController* sprites = AssetBundleManager::ABLoadRuntimeAnimator("SpriteAnimController");
    ASSERT_NE(sprites, nullptr) << "the engine's own";
    EXPECT_EQ(sprites->layers()[0].states[0].name, "a");
}

// Empty pieces are dropped, so \r\n gives no extra line between its two characters. The fourth
// text holds a blank line and a final break and still gives just a and b, which means that line
// numbers cannot be told from the result.
TEST_F(AssetBundleManagerLoadTest, LinesSplitOnEveryLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}}, {"a\nb", {"a", "b"}},  {"a\rb", {"a", "b"}},
        {"a\r\n\r\nb\n", {"a", "b"}}, {"", {}},      {"\rnext", {"next"}},
    };
    for (const Case& c : cases) {
        const auto bytes = Bytes(c.text);
        EXPECT_EQ(AssetBundleManager::ABLoadLines(bytes), c.lines) << c.text;
    }
}

// A loose file under res/ is used before the built-in resource of the same name, and a byte order
// mark at its start is removed. The mark counts when whole: EF BB BF alone gives an empty value
// that is still present, while EF BB stays as content.
TEST_F(AssetBundleManagerLoadTest, OverrideFilesWinAndTheirMarksAreHandled) {
    struct Case {
        std::vector<uint8_t> file;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{0xEF, 0xBB, 0xBF}, {}},
        {{0xEF, 0xBB}, {0xEF, 0xBB}},
        {{0x41}, {0x41}},
        {{0xEF, 0xBB, 0xBF, 'h', 'i'}, {'h', 'i'}},
        {{0xFF, 0xFE, 'h', 0, 0xE9, 0}, {'h', 0xC3, 0xA9}},  // UTF-16 to UTF-8, without the mark
    };
    for (const Case& c : cases) {
        WriteFile(res() / "cfg" / "o.txt", c.file);
        auto bytes = AssetBundleManager::ABLoadBytes("cfg/o", ".txt");
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, c.bytes);
    }
    WriteText(resources() / "cfg" / "p.txt", "packaged");
    WriteText(res() / "cfg" / "p.txt", "loose");
    EXPECT_EQ(AssetBundleManager::ABLoadText("cfg/p", ".txt"), "loose");
    quillon::RawData rd = AssetBundleManager::ABLoadRaw("cfg/p", ".txt");
    EXPECT_EQ(rd.byteCount, 5);
    EXPECT_EQ(AssetBundleManager::ABLoadText("cfg/q", ".txt"), std::nullopt);
    EXPECT_FALSE(AssetBundleManager::ABLoadRaw("cfg/q", ".txt").valid());
    // Names that would leave res/ never become paths.
    WriteText(persistent() / "secret.txt", "secret");
    // secret.txt exists one level above res/, so an empty answer for the first name means that the
    // name was refused, not that the file was missing.
    for (const char* bad : {"../secret", "/etc/passwd", "cfg\\p"}) {
        EXPECT_EQ(AssetBundleManager::LoadReplacementBytes(quillon::AssetBundleUri::m_dir_res(), bad, ".txt"),
                  std::nullopt)
            << bad;
    }
    // The explicit length 7 keeps the zero byte and the x after it in the name. Cut at the zero
    // byte it would read cfg/p, which does exist as a loose file, so the whole name has to count.
    EXPECT_EQ(AssetBundleManager::LoadReplacementBytes(quillon::AssetBundleUri::m_dir_res(),
                                                       std::string("cfg/p\0x", 7), ".txt"),
              std::nullopt);
}

// The limit is 64 * 1048576 = 67108864 bytes and the file is one byte longer. All three accessors
// fall back to the built-in text, and each logs the file, which makes three lines.
TEST_F(AssetBundleManagerLoadTest, ALooseFileOver64MiBGivesWayToTheShippedContent) {
    WriteText(resources() / "cfg" / "big.txt", "packaged");
    WriteText(res() / "cfg" / "big.txt", "{");
    fs::resize_file(res() / "cfg" / "big.txt", (uintmax_t{64} << 20) + 1);  // sparse: no room, no time
    testsupport::LogCapture log;
    EXPECT_EQ(AssetBundleManager::ABLoadText("cfg/big", ".txt"), "packaged");
    const auto bytes = AssetBundleManager::ABLoadBytes("cfg/big", ".txt");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'p', 'a', 'c', 'k', 'a', 'g', 'e', 'd'}));
    EXPECT_EQ(AssetBundleManager::ABLoadRaw("cfg/big", ".txt").byteCount, 8);
    EXPECT_EQ(log.Count("loose file " + (res() / "cfg" / "big.txt").string() + " is larger than 67108864 bytes"), 3)
        << log.Dump();
}

// Raw texture data starts with an 8-byte header, so seven bytes cannot describe a texture. The
// accepted data has 12: the header and 1 * 1 * 4 bytes for a single RGBA32 pixel, which is the
// uploaded size of 4 checked below.
TEST_F(AssetBundleManagerLoadTest, TextureShortDataAndConcatCache) {
    const uint8_t seven[7] = {1, 0, 1, 0, 4, 1, 1};
    EXPECT_EQ(AssetBundleManager::LoadTexture("t", seven, 7), nullptr);
    uint8_t tex[12] = {1, 0, 1, 0, 4, 1, 2, 1, 9, 9, 9, 9};
    engine::Texture2D* t = AssetBundleManager::LoadTexture("tex/one", tex, 12);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "tex/one");
    EXPECT_EQ(t->filterMode(), engine::FilterMode::Trilinear);
    EXPECT_EQ(t->wrapMode(), engine::TextureWrapMode::Clamp);
    EXPECT_EQ(t->applyCount(), 1);
    EXPECT_EQ(t->uploadedSize(), 4u);
    EXPECT_FALSE(t->isReadable()) << "the readable copy is dropped once applied";
    const std::string& a = AssetBundleManager::CacheConcat("Sounds/", "hit");
    const std::string& b = AssetBundleManager::CacheConcat("Sounds/", "hit");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a, "Sounds/hit");
    // An empty piece still gives the cache's own string, never a reference to an argument.
    const std::string empty, file = "hit";
    const std::string& noPrefix = AssetBundleManager::CacheConcat(empty, file);
    EXPECT_NE(&noPrefix, &file);
    EXPECT_EQ(&noPrefix, &AssetBundleManager::CacheConcat(std::string(), std::string("hit")));
    const std::string& noFile = AssetBundleManager::CacheConcat(std::string("Sounds/"), std::string());
    EXPECT_EQ(noFile, "Sounds/") << "read after its temporary arguments are gone";
}

// The ETC2 size counts whole 4x4 blocks of 16 bytes: 65535 rounds up to 16384 blocks a side, and
// 16384 * 16384 * 16 = 4294967296. In 32 bits that would wrap to 0, and the 16 bytes supplied
// would seem enough.
TEST_F(AssetBundleManagerLoadTest, TextureSizesAreCheckedInSixtyFourBits) {
    // A header, then `data` bytes of pixels.
    auto raw = [](uint16_t w, uint16_t h, engine::TextureFormat f, size_t data) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                                   static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(f), 1, 0, 0};
        bytes.resize(8 + data, 0x11);
        return bytes;
    };
    struct Case {
        uint16_t width, height;
        engine::TextureFormat format;
        size_t data;
        const char* log;  // the line expected, or null for a texture without note
    } cases[] = {
        {46341, 46341, engine::TextureFormat::RGBA32, 64, "raw texture data of 64 bytes, 8589953124 needed"},
        {65535, 65535, engine::TextureFormat::ETC2_RGBA8, 16, "raw texture data of 16 bytes, 4294967296 needed"},
        {1024, 1024, engine::TextureFormat::Alpha8, 1048576, "Big Texture 1024x1024, rawSize=1048584, tex/big"},
        {1023, 1025, engine::TextureFormat::Alpha8, 1048575, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto bytes = raw(c.width, c.height, c.format, c.data);
        testsupport::LogCapture log;
        engine::Texture2D* t =
            AssetBundleManager::LoadTexture("tex/big", bytes.data(), static_cast<int32_t>(bytes.size()));
        // A log line does not imply a refusal: the 1024x1024 case gets its note and a texture. Its
        // rawSize is 1048576 pixel bytes plus 8 for the header, 1048584, while 1023 * 1025 =
        // 1048575 pixel bytes pass without a note.
        const bool refused = c.log && std::string_view(c.log).starts_with("raw texture");
        EXPECT_EQ(t == nullptr, refused);
        if (c.log) {
            EXPECT_TRUE(log.Has(c.log)) << log.Dump();
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.Dump();
        }
    }
}

// Once started, one pump completes ten of these loads, so twelve need two pumps. A posted unload
// waits for a pump that begins with no request active: the second pump finishes the last two and
// still holds it back, the third begins it, and the fourth, after a tick, reports it done.
TEST_F(AssetBundleManagerLoadTest, PumpBudgetPriorityAndPostedUnload) {
    std::vector<Request*> reqs;
    for (int i = 0; i < 12; ++i) {
        WriteText(resources() / "r" / (std::to_string(i) + ".txt"), "x");
        reqs.push_back(AssetBundleManager::LoadAsync("r/" + std::to_string(i)));
    }
    AssetBundleManager::DoUpdateRequests();  // starting: all 12 engine loads begin
    EXPECT_EQ(engine::Application::backgroundLoadingPriority(), engine::ThreadPriority::High);
    // The engine's part of all twelve loads ends here, before the flag changes, so the next pumps
    // are limited by the completion budget alone.
    engine::AsyncOperation::TickAll();
    quillon::GameGlobal::IsAppStarted = true;
    auto doneCount = [&] {
        int n = 0;
        for (Request* r : reqs) n += r->IsDone() ? 1 : 0;
        return n;
    };
    AssetBundleManager::UnloadUnusedAssets();
    testsupport::LogCapture log;
    AssetBundleManager::DoUpdateRequests();
    EXPECT_EQ(doneCount(), 10);
    EXPECT_FALSE(log.Has("Resources.UnloadUnusedAssets, wait")) << "waits while requests are active";
    AssetBundleManager::DoUpdateRequests();
    EXPECT_EQ(doneCount(), 12);
    EXPECT_FALSE(log.Has("Resources.UnloadUnusedAssets, wait")) << "the frame began with active requests";
    AssetBundleManager::DoUpdateRequests();
    EXPECT_EQ(log.Count("Resources.UnloadUnusedAssets, wait"), 1) << log.Dump();
    EXPECT_TRUE(AssetBundleManager::UnloadUnusedAssetsPosted());
    engine::AsyncOperation::TickAll();
    AssetBundleManager::DoUpdateRequests();
    EXPECT_EQ(log.Count("Resources.UnloadUnusedAssets, done"), 1) << log.Dump();
    EXPECT_FALSE(AssetBundleManager::UnloadUnusedAssetsPosted());
    for (Request* r : reqs) r->Release();

    // Backlog thresholds once started.
    struct Case {
        // The counts sit on both sides of the limits: the priority changes between 19 and 20
        // waiting loads and again between 29 and 30.
        int waiting;
        engine::ThreadPriority priority;
    } cases[] = {{19, engine::ThreadPriority::BelowNormal},
                 {20, engine::ThreadPriority::Normal},
                 {29, engine::ThreadPriority::Normal},
                 {30, engine::ThreadPriority::High}};
    // The number runs on across the cases. No files stand behind these names, so a name used twice
    // would be a known failure, answer at once and add nothing to the backlog.
    int serial = 0;
    for (const Case& c : cases) {
        std::vector<Request*> list;
        for (int i = 0; i < c.waiting; ++i) list.push_back(AssetBundleManager::LoadAsync("w/" + std::to_string(serial++)));
        AssetBundleManager::DoUpdateRequests();
        EXPECT_EQ(engine::Application::backgroundLoadingPriority(), c.priority) << c.waiting;
        for (int f = 0; f < 20; ++f) Frame();
        for (Request* r : list) r->Release();
    }
}

void SetFrame(int frame) { engine::Time::BeginFrame(0, 0, 0, 0, frame); }

// An entry's age runs from its last GetValueCache call. idle is read at frame 10, so it is 3990
// old at 4000 and kept, and 5000 old at 5010 and dropped. used is read at 4000, so it is 1010 old
// at 5010 and goes at 9000.
TEST_F(AssetBundleManagerLoadTest, ValueCacheIsSweptEveryFrameEvenAfterALongGap) {
    quillon::GameGlobal::IsAppStarted = true;
    auto* idle = engine::Object::Create<engine::TextAsset>("idle", Bytes("x"));
    auto* used = engine::Object::Create<engine::TextAsset>("used", Bytes("y"));
    SetFrame(10);
    EXPECT_EQ(AssetBundleManager::GetValueCache(idle)->name, "idle");
    AssetBundleManager::DoUpdateRequests();
    // A gap of more than 300 frames without a pump (a long unload wait, say).
    SetFrame(4000);
    AssetBundleManager::GetValueCache(used);
    AssetBundleManager::DoUpdateRequests();
    EXPECT_EQ(AssetBundleManager::objectValueCache.size(), 2u) << "both still young";
    SetFrame(5010);
    AssetBundleManager::DoUpdateRequests();
    EXPECT_EQ(AssetBundleManager::objectValueCache.count(idle), 0u) << "idle 5000 frames: let go";
    EXPECT_EQ(AssetBundleManager::objectValueCache.count(used), 1u);
    SetFrame(9000);
    AssetBundleManager::DoUpdateRequests();
    EXPECT_TRUE(AssetBundleManager::objectValueCache.empty());
    AssetBundleManager::ClearCacheValue();
}

// A finished engine-side load of `name` holding `obj`, posted so the pump completes it.
quillon::BundleRequest* PostFinished(const std::string& name, engine::Object* obj, quillon::LoadType type) {
    // The load type belongs to the catalogue entry and not to the request, so each use of this
    // helper should take a name of its own.
    auto info = AssetBundleManager::GetAssetInfo(name);
    info->mLoadType = type;
    auto* req = AssetBundleManager::GetBundleRequest(info, quillon::BundleRequest::State::None);
    req->mAssetObj = obj;
    // Object and done mark take the place of an engine operation. Both are set before posting, so
    // the next pump finds the engine's part over. The caller holds one reference and has to
    // release it.
    req->mAssetIsDone = true;
    AssetBundleWorker::PostBundleRequest(req);
    return req;
}

// A dependency that binds nothing: its full name is the name itself.
quillon::PrefabRef::ObjData Texture(const std::string& name) {
    return {nullptr, name, quillon::PrefabRef::ObjType::Texture};
}

// A finished load of a template `name` whose dependency list names `dependency`.
quillon::BundleRequest* PostTemplate(const std::string& name, const std::string& dependency) {
    engine::GameObject* go = engine::GameObject::Create("tpl");
    go->AddComponent<quillon::PrefabRef>()->m_ObjData = {Texture(dependency)};
    return PostFinished(name, go, quillon::LoadType::PrefabRef);
}

// A MaterialRef without a material can depend on a separate material file, whose name is derived
// from its own: mat/m.asset gives mat/m.mat. mat/self has no .asset to replace, and using its name
// unchanged would make the load wait for itself.
TEST_F(AssetBundleManagerLoadTest, MaterialRefNamedWithoutAssetDoesNotWaitOnItself) {
    quillon::GameGlobal::IsAppStarted = true;
    auto* self = engine::Object::Create<quillon::MaterialRef>("self");
    quillon::BundleRequest* a = PostFinished("mat/self", self, quillon::LoadType::MaterialRef);
    AssetBundleManager::DoUpdateRequests();
    EXPECT_TRUE(a->IsDone()) << "its own load is no dependency";
    EXPECT_EQ(a->RefCount, 1);
    EXPECT_TRUE(AssetBundleManager::mAssetRefRequests.empty());
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    a->Release();

    // A reference named ".asset" without its material waits on the ".mat" load.
    auto* ref = engine::Object::Create<quillon::MaterialRef>("ref");
    quillon::BundleRequest* b = PostFinished("mat/m.asset", ref, quillon::LoadType::MaterialRef);
    AssetBundleManager::DoUpdateRequests();
    EXPECT_FALSE(b->IsDone());
    ASSERT_EQ(AssetBundleManager::mAssetRefRequests.size(), 1u);
    EXPECT_EQ(AssetBundleManager::mAssetRefRequests[0]->mRequests[0]->mAssetInfo->name, "mat/m.mat");
    // No mat/m.mat is written, so its load fails. A wait ends when the dependency's load is over,
    // with or without a result.
    for (int i = 0; i < 10 && !b->IsDone(); ++i) Frame();
    EXPECT_TRUE(b->IsDone());
    b->Release();
}

// While starting, one pump ends all 30 waits. Once started, the budget follows the backlog: with
// 25 waiting a pump ends 5, and with 20 left it ends 2, so the second case goes from 25 to 20, 18
// and 16.
TEST_F(AssetBundleManagerLoadTest, DependencyWaitsCompleteWithinTheirBudgets) {
    testsupport::LogCapture log;
    EXPECT_EQ(AssetBundleManager::Load("dep/none"), nullptr);  // failed: later loads answer at once
    struct Case {
        bool started;
        int waiting;
        std::vector<int> perFrame;
    } cases[] = {
        {false, 30, {30}},
        {true, 25, {5, 2, 2}},
        {true, 3, {2, 1}},
    };
    int serial = 0;
    for (const Case& c : cases) {
        quillon::GameGlobal::IsAppStarted = c.started;
        std::vector<quillon::BundleRequest*> reqs;
        for (int i = 0; i < c.waiting; ++i) {
            engine::GameObject* go = engine::GameObject::Create("tpl");
            go->AddComponent<quillon::PrefabRef>()->m_ObjData = {Texture("dep/none")};
            auto info = AssetBundleManager::GetAssetInfo("tpl/" + std::to_string(serial++));
            info->mLoadType = quillon::LoadType::PrefabRef;
            // The request is not posted to the worker but put straight into the wait list, so the
            // budget for finished loads does not mix into the counts.
            auto* req = AssetBundleManager::GetBundleRequest(info, quillon::BundleRequest::State::None);
            req->mAssetObj = go;
            // As the pump's completion does: the finished load now waits.
            ASSERT_TRUE(AssetBundleManager::AddAssetRefRequest(req));
            reqs.push_back(req);
        }
        ASSERT_EQ(AssetBundleManager::mAssetRefRequests.size(), static_cast<size_t>(c.waiting));
        int doneBefore = 0;
        for (int expected : c.perFrame) {
            AssetBundleManager::DoUpdateRequests();
            int done = 0;
            for (auto* r : reqs) done += r->IsDone() ? 1 : 0;
            EXPECT_EQ(done - doneBefore, expected) << c.waiting << (c.started ? " started" : " starting");
            doneBefore = done;
        }
        while (!AssetBundleManager::mAssetRefRequests.empty()) AssetBundleManager::DoUpdateRequests();
        for (auto* r : reqs) {
            EXPECT_TRUE(r->IsDone());
            r->Release();
        }
    }
}

// A reset of the worker has to take out the wait records along with the requests they point to.
// Left in the list, the third record would lead the next pump to a freed request.
TEST_F(AssetBundleManagerLoadTest, WorkerResetDuringADependencyWaitLeavesNoRecordBehind) {
    quillon::GameGlobal::IsAppStarted = true;  // two dependency completions a frame
    EXPECT_EQ(AssetBundleManager::Load("dep/none"), nullptr);
    std::vector<quillon::BundleRequest*> reqs;
    for (int i = 0; i < 3; ++i) reqs.push_back(PostTemplate("wait/" + std::to_string(i), "dep/none"));
    AssetBundleManager::DoUpdateRequests();
    EXPECT_TRUE(reqs[0]->IsDone());
    EXPECT_TRUE(reqs[1]->IsDone());
    ASSERT_FALSE(reqs[2]->IsDone());
    ASSERT_EQ(AssetBundleManager::mAssetRefRequests.size(), 1u);
    const size_t pooled = AssetBundleManager::mCacheAssetRefRequests().size();
    reqs[2]->Release();  // let go while it waits: the reset frees it
    AssetBundleWorker::Reset();
    EXPECT_TRUE(AssetBundleManager::mAssetRefRequests.empty());
    EXPECT_EQ(AssetBundleManager::mCacheAssetRefRequests().size(), pooled + 1) << "the record is back in its pool";
    AssetBundleManager::DoUpdateRequests();  // touches nothing the reset freed
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    reqs[0]->Release();
    reqs[1]->Release();
}

// Free does not wait for a dependency: it ends the waiting request with null data. The
// dependency's own request is not ended with it and still counts as active.
TEST_F(AssetBundleManagerLoadTest, FreeEndsDependencyWaitsWithNothing) {
    quillon::GameGlobal::IsAppStarted = true;
    quillon::BundleRequest* req = PostTemplate("wait/free", "dep/slow");
    AssetBundleManager::DoUpdateRequests();
    ASSERT_EQ(AssetBundleManager::mAssetRefRequests.size(), 1u);
    ASSERT_FALSE(req->IsDone());
    AssetBundleManager::Free();
    EXPECT_TRUE(AssetBundleManager::mAssetRefRequests.empty());
    EXPECT_TRUE(req->IsDone()) << "its holder does not wait for ever";
    EXPECT_EQ(req->data(), nullptr);
    EXPECT_EQ(AssetBundleManager::RequestCount(), 1) << "only the dependency's own load is left";
    req->Release();
}

// LoadAsyncBoost does the whole load inside the call. The request comes back done and is not left
// with the worker, yet the caller still holds a reference and has to release it.
TEST_F(AssetBundleManagerLoadTest, LoadAsyncBoostFinishesABuiltInLoadAtOnce) {
    quillon::GameGlobal::IsAppStarted = true;
    WriteText(resources() / "b" / "t.txt", "boosted");
    Request* r = AssetBundleManager::LoadAsyncBoost("b/t");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsDone());
    EXPECT_TRUE(AssetBundleWorker::mInstance->bundleRequests.empty()) << "the pump does not see it again";
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    auto* text = dynamic_cast<quillon::RawAsset_Text*>(r->data());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text->source(), "boosted");
    r->Release();
}

// The call joins the waiting request and changes nothing else: no second wait record, the same
// asset, and no null commit in the log.
TEST_F(AssetBundleManagerLoadTest, LoadAsyncBoostLeavesADependencyWaitToItself) {
    quillon::GameGlobal::IsAppStarted = true;
    quillon::BundleRequest* req = PostTemplate("wait/boost", "dep/slow");
    engine::Object* go = req->asset();
    AssetBundleManager::DoUpdateRequests();
    ASSERT_EQ(AssetBundleManager::mAssetRefRequests.size(), 1u);
    testsupport::LogCapture log;
    Request* boosted = AssetBundleManager::LoadAsyncBoost("wait/boost");
    EXPECT_EQ(boosted, req) << "joined";
    EXPECT_FALSE(boosted->IsDone());
    EXPECT_EQ(AssetBundleManager::mAssetRefRequests.size(), 1u) << "no second record";
    for (int i = 0; i < 10 && !req->IsDone(); ++i) Frame();
    ASSERT_TRUE(req->IsDone());
    EXPECT_EQ(req->asset(), go);
    EXPECT_FALSE(log.Has("Commit null wait/boost")) << log.Dump();
    // LoadAsyncBoost raised the count on the shared request, so two releases are needed although
    // both pointers are equal.
    boosted->Release();
    req->Release();
}

// A 1x1 RGBA32 raw texture.
std::string TinyTexture() { return std::string("\x01\0\x01\0\x04\x01\0\0\xff\xff\xff\xff", 12); }

// Commit may hand out something other than the object it is given: the mesh or material inside a
// reference, but the template itself. A missing mesh or material fails the entry, whereas a
// missing texture or dependency is logged and the rest goes ahead.
TEST_F(AssetBundleManagerLoadTest, CommitHandsOutWhatReferenceAssetsHold) {
    WriteText(resources() / "tex" / "a.tex", TinyTexture());
    testsupport::LogCapture log;
    auto commit = [](const std::string& name, engine::Object* obj, quillon::LoadType type = quillon::LoadType::None) {
        auto info = AssetBundleManager::GetAssetInfo(name);
        info->mLoadType = type;
        return info->Commit(obj);
    };

    // A mesh reference gives its mesh; one without a mesh fails the entry.
    auto* meshRef = engine::Object::Create<quillon::MeshRef>("m");
    auto* mesh = engine::Object::Create<engine::Mesh>("rock");
    meshRef->mMesh = mesh;
    EXPECT_EQ(commit("mesh/ref", meshRef), mesh);
    EXPECT_EQ(commit("mesh/empty", engine::Object::Create<quillon::MeshRef>("e")), nullptr);
    EXPECT_TRUE(log.Has("Asset error : Commit Verify null mesh/empty"));

    // A material reference gives its material with every texture that loads.
    auto* matRef = engine::Object::Create<quillon::MaterialRef>("r");
    auto* material = engine::Object::Create<engine::Material>("m", "Unlit");
    matRef->m_Material = material;
    matRef->m_Textures = {{"_MainTex", "tex/a"}, {"_Mask", "tex/none"}};
    EXPECT_EQ(commit("mat/ref", matRef), material);
    ASSERT_NE(material->mainTexture(), nullptr);
    EXPECT_EQ(material->mainTexture(), AssetBundleManager::GetAsset("tex/a"));
    EXPECT_EQ(material->GetTexture("_Mask"), nullptr);
    EXPECT_EQ(log.Count("MaterialRef texture _Mask is bad : mat/ref"), 1) << log.Dump();
    EXPECT_EQ(commit("mat/bare", engine::Object::Create<quillon::MaterialRef>("b")), nullptr);
    EXPECT_EQ(log.Count("bad MaterialRef.mMaterial : mat/bare "), 1) << log.Dump();

    // A template loads its dependencies first and lets go of its list.
    engine::GameObject* go = engine::GameObject::Create("tpl");
    auto* ref = go->AddComponent<quillon::PrefabRef>();
    // The missing dependency comes first, which shows that its failure does not stop the one after
    // it.
    ref->m_ObjData = {Texture("dep/none"), Texture("tex/b")};
    WriteText(resources() / "tex" / "b.tex", TinyTexture());
    EXPECT_EQ(commit("tpl/x", go, quillon::LoadType::PrefabRef), go);
    EXPECT_NE(AssetBundleManager::GetAsset("tex/b"), nullptr);
    EXPECT_EQ(log.Count("PrefabRef tpl: bad asset dep/none"), 1) << log.Dump();
    EXPECT_TRUE(ref->m_ObjData.empty());
    // ref is still read just above, after the commit. The component is gone once the player has
    // stepped a frame, so ref must not be used from here on.
    player->Step(0.02f);
    EXPECT_EQ(go->GetComponent<quillon::PrefabRef>(), nullptr);
}

// Without a catalogue the two kinds of load differ: LoadAsync still reaches a built-in resource,
// while Load gives null. Neither creates the dictionary as a side effect, so the Init at the end
// still has a catalogue to build.
TEST_F(AssetBundleManagerLoadTest, WithoutACatalogueLoadsGiveNullAndAnEarlyRequestBuildsNone) {
    AssetBundleManager::Free();
    WriteText(resources() / "cfg" / "early.txt", "early");
    Request* r = AssetBundleManager::LoadAsync("cfg/early");
    ASSERT_NE(r, nullptr) << "a built-in resource still loads";
    EXPECT_EQ(AssetBundleManager::mPkgAssetInfosDic, nullptr);
    for (int i = 0; i < 5 && !r->IsDone(); ++i) Frame();
    ASSERT_TRUE(r->IsDone());
    EXPECT_NE(r->data(), nullptr);
    r->Release();
    EXPECT_EQ(AssetBundleManager::Load("cfg/early"), nullptr);
    EXPECT_EQ(AssetBundleManager::mPkgAssetInfosDic, nullptr);

    AssetBundleManager::Init();
    EXPECT_NE(AssetBundleManager::Load("cfg/early"), nullptr);
}

// Holding an asset strongly needs a catalogue entry, and none of the three calls creates one. Each
// logs the same line, hence three, and CacheAsync starts no load.
TEST_F(AssetBundleManagerLoadTest, CachingAnUncataloguedNameFailsLoudlyAndAddsNothing) {
    WriteText(resources() / "cfg" / "kept.txt", "kept");
    testsupport::LogCapture log;
    EXPECT_FALSE(AssetBundleManager::MarkCache("cfg/kept", true));
    EXPECT_EQ(AssetBundleManager::Cache("cfg/kept"), nullptr);
    EXPECT_FALSE(AssetBundleManager::CacheAsync("cfg/kept"));
    EXPECT_EQ(log.Count("MarkCache failed : cfg/kept"), 3) << log.Dump();
    EXPECT_FALSE(AssetBundleManager::Exists("cfg/kept")) << "not catalogued by the attempt";
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);

    // Once catalogued by a load, the same name is held strongly.
    ASSERT_NE(AssetBundleManager::Load("cfg/kept"), nullptr);
    engine::Object* kept = AssetBundleManager::Cache("cfg/kept");
    ASSERT_NE(kept, nullptr);
    // Cache adds one retain to the engine object and MarkCache with false takes it away again. The
    // count of 1 shows that the load before it added none.
    EXPECT_EQ(kept->retainCount(), 1);
    EXPECT_TRUE(AssetBundleManager::MarkCache("cfg/kept", false));
    EXPECT_EQ(kept->retainCount(), 0);
}

}  // namespace
