/*
 * Loads assets out of a package through AssetBundleManager, both at once and by request, and
 * checks that the two ways agree. A request moves on only as the test steps it: DoUpdateMain and
 * DoUpdateRequests advance the loaders, and TickAll completes the engine operations they wait for.
 * Because of that, a test can halt a load halfway and see how another load of the same name
 * behaves. Most tests also check that no bundle stays open and no request is left over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ContentFixture.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetBundleWorker.h"
#include "engine/AssetBundle.h"
#include "engine/AsyncOperation.h"
#include "engine/Player.h"
#include "engine/Texture2D.h"
#include "support/LogCapture.h"

namespace {

using namespace contenttest;
using quillon::AssetBundleManager;
using quillon::AssetBundleWorker;
using quillon::Request;

// A 3x2 RGB24 raw texture, point-filtered and mirrored.
std::string RawTexture(uint8_t width) {
    // The width is the first header byte, so textures of different widths can be told apart after
    // loading.
    std::string bytes = {static_cast<char>(width), 0, 2, 0, 3, 1, 0, 2};
    // Two rows of three bytes per pixel follow the eight header bytes: a width of 3 gives 18
    // bytes, 26 in total.
    bytes.append(static_cast<size_t>(width) * 2 * 3, '\x7f');
    return bytes;
}

// A package of embedded bundles (kind 1), raw textures (kind 2) and raw data (kind 0)
// shipped in the application package, the catalogue and the worker; frames are stepped by hand.
class PackageRequestTest : public ContentFixture {
protected:
    // The package and the index that names it have to be on disk before Init, which reads them to
    // build the catalogue.
    void SetUp() override {
        ContentFixture::SetUp();
        const std::string bundle(
            [] {
                // The two textures differ in width, 3 against 1, so a test can tell which of them
                // a load returned.
                const auto b = BundleBytes({{"Assets/Data/b/first.tex", RawTexture(3), engine::AssetKind::Texture2D},
                                            {"Assets/Data/b/second.tex", RawTexture(1), engine::AssetKind::Texture2D}});
                return std::string(b.begin(), b.end());
            }());
        // Bundles and textures are stored under two names, one per way of loading. With a single
        // name the second load could be served by the object that the first one left in the
        // catalogue.
        WritePackage(assets() / "base.lumo3", {{"b/sync", bundle, 1},
                                               {"b/async", bundle, 1},
                                               {"t/sync", RawTexture(3), 2},
                                               {"t/async", RawTexture(3), 2},
                                               {"r/text", "hello", 0},
                                               {"r/empty", "", 0}});
        WriteText(resources() / "lumo3_idx.txt", "base.lumo3");
        player = std::make_unique<engine::Player>();
        AssetBundleManager::Init();
        AssetBundleWorker::Init();
        quillon::GameGlobal::IsAppStarted = true;
    }
    void TearDown() override {
        player.reset();
        engine::AsyncOperation::ClearAll();
        // The flag is static, so it is put back for the tests that follow.
        quillon::GameGlobal::IsAppStarted = false;
        ContentFixture::TearDown();
    }

    // Loads `name` one way or the other; an asynchronous load is stepped, bounded, until done.
    engine::Object* LoadEither(const std::string& name, bool async) {
        if (!async) return AssetBundleManager::Load(name);
        Request* r = AssetBundleManager::LoadAsync(name);
        // ASSERT_NE can't be used here because it returns without a value, and this method returns
        // a pointer; hence the separate null check.
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        // A load that gets stuck ends after ten seconds and fails the IsDone check, instead of
        // hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!r->IsDone() && std::chrono::steady_clock::now() < deadline) {
            AssetBundleWorker::DoUpdateMain();
            AssetBundleManager::DoUpdateRequests();
            engine::AsyncOperation::TickAll();
            // Gives other threads a chance to run between two rounds.
            std::this_thread::yield();
        }
        EXPECT_TRUE(r->IsDone()) << name;
        // The object is read before Release, after which the request is no longer used.
        engine::Object* obj = r->data();
        EXPECT_EQ(r->asset(), obj) << "an engine object is also the request's asset";
        r->Release();
        return obj;
    }

    std::unique_ptr<engine::Player> player;
};

TEST_F(PackageRequestTest, EmbeddedBundleGivesItsFirstObjectAndIsClosedAgain) {
    for (bool async : {false, true}) {
        const std::string name = async ? "b/async" : "b/sync";
        SCOPED_TRACE(name);
        ASSERT_EQ(AssetBundleManager::GetAssetInfo(name)->mFileType, 1);
        auto* tex = dynamic_cast<engine::Texture2D*>(LoadEither(name, async));
        ASSERT_NE(tex, nullptr);
        // The bundle is closed by now, so closing it must spare the objects that were loaded from
        // it.
        EXPECT_FALSE(tex->destroyed()) << "the objects outlive their bundle";
        EXPECT_EQ(tex->width(), 3) << "the first asset, not the second";
        EXPECT_EQ(AssetBundleManager::GetAsset(name), tex);
        // Both the manager's own list and the engine's list are checked, since a bundle could be
        // forgotten in either one.
        EXPECT_TRUE(AssetBundleManager::mAssetBundlesLoaded.empty());
        EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
        EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    }
}

TEST_F(PackageRequestTest, RawTextureIsAppliedWithItsHeaderModes) {
    for (bool async : {false, true}) {
        const std::string name = async ? "t/async" : "t/sync";
        SCOPED_TRACE(name);
        auto* tex = dynamic_cast<engine::Texture2D*>(LoadEither(name, async));
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->name(), name);
        EXPECT_EQ(tex->width(), 3);
        EXPECT_EQ(tex->height(), 2);
        EXPECT_EQ(tex->format(), engine::TextureFormat::RGB24);
        EXPECT_EQ(tex->filterMode(), engine::FilterMode::Point);
        EXPECT_EQ(tex->wrapMode(), engine::TextureWrapMode::Mirror);
        EXPECT_EQ(tex->applyCount(), 1);
        // The pixels are handed over once and no readable copy is kept, so the texture can't be
        // read back later.
        EXPECT_FALSE(tex->isReadable());
        EXPECT_EQ(AssetBundleManager::GetAsset(name), tex);
        EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    }
}

TEST_F(PackageRequestTest, LoadAsyncBoostOfAnEmbeddedBundleWithoutOffsetLoadsAndCommits) {
    // An entry whose package has no such file: its asynchronous load is done at once with nothing.
    auto info = AssetBundleManager::GetAssetInfo("b/ghost");
    // The entry is filled in by hand to look like an embedded bundle of the package. The package
    // was written with six files, so file 999 does not exist and the lookup of its place fails.
    info->mSourceType = quillon::SourceType::Package;
    info->mSourceData = 0;
    info->mFileType = 1;
    info->mFileData = 999;
    testsupport::LogCapture log;
    Request* r = AssetBundleManager::LoadAsyncBoost("b/ghost");
    ASSERT_NE(r, nullptr);
    // No update has been stepped, so the request must have been finished inside LoadAsyncBoost
    // itself.
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->data(), nullptr);
    EXPECT_TRUE(log.Has("PkgBundleMgr error : LoadPackage, getRawFileInfo failed, name=b/ghost")) << log.Dump();
    EXPECT_EQ(log.Count("Asset Error : Commit null b/ghost"), 1) << "loaded synchronously and committed";
    EXPECT_TRUE(info->failed());
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
    // A request that failed has to be released just like one that succeeded.
    r->Release();
}

TEST_F(PackageRequestTest, SyncLoadOfAnEmbeddedBundleHeldOpenBorrowsTheAsyncLoadsBundle) {
    Request* r = AssetBundleManager::LoadAsync("b/async");
    // One round is enough to open the bundle but not to finish the load, which leaves the request
    // holding the bundle open while the direct load below asks for the same name.
    AssetBundleManager::DoUpdateRequests();  // the asynchronous open starts
    engine::AsyncOperation::TickAll();       // and the bundle is open
    ASSERT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    testsupport::LogCapture log;
    auto* tex = AssetBundleManager::Load<engine::Texture2D>("b/async");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(log.Count("LoadPackage, Use async request result, b/async"), 1) << log.Dump();
    // The direct load does not own the bundle, so it must not close it: the request still has to
    // read its asset from it. The count of one also shows that no second copy was opened.
    EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u) << "the borrowed bundle stays open";
    // Ten rounds are the limit, so a request that never completes fails the assertion below.
    for (int i = 0; i < 10 && !r->IsDone(); ++i) {
        AssetBundleManager::DoUpdateRequests();
        engine::AsyncOperation::TickAll();
    }
    ASSERT_TRUE(r->IsDone());
    // Both loads commit to the same entry, and the entry keeps its first live object, so the
    // request gives the texture that the direct load returned.
    EXPECT_EQ(r->asset(), tex) << "the entry keeps the object loaded first";
    // The request opened the bundle, and it is closed by the time the request is done.
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(AssetBundleManager::mAssetBundlesLoaded.empty());
    r->Release();
}

// In forced mode a load that would start an engine operation and wait for it is carried out
// directly instead. Three sources are used so that the wait for a resource, for a bundle and for
// an asset are each passed once.
TEST_F(PackageRequestTest, ForceSyncCompletesEngineSideLoadsInTheirFirstVisit) {
    // A bundle file shipped beside the package, and a built-in resource.
    AssetBundleManager::Free();
    // The asset path Assets/Data/f/one.tex is later asked for as f/one, without the leading
    // folders and the extension.
    WriteFile(assets() / "files.bytes",
              BundleBytes({{"Assets/Data/f/one.tex", RawTexture(2), engine::AssetKind::Texture2D}}));
    WriteText(resources() / "ab_idx.txt", "files.bytes");
    WriteText(resources() / "r" / "builtin.txt", "text");
    // SetUp has already run Init without the second index, so the manager is freed above and set
    // up again to pick up the new files.
    AssetBundleManager::Init();
    quillon::AssetBundleUri::mIsWarnEnable = true;  // every loader step reports its label
    AssetBundleManager::mForceSync = true;
    AssetBundleManager::mForceSyncCount = 0;
    testsupport::LogCapture log;
    Request* reqs[] = {AssetBundleManager::LoadAsync("r/builtin"), AssetBundleManager::LoadAsync("b/async"),
                       AssetBundleManager::LoadAsync("f/one")};
    // The counter rises when a request is made, before any update has run.
    EXPECT_EQ(AssetBundleManager::mForceSyncCount, 3);
    // A single update must finish the three requests; TickAll is left out on purpose, as there
    // should be no engine operation to complete.
    AssetBundleManager::DoUpdateRequests();
    EXPECT_EQ(engine::AsyncOperation::InFlight(), 0u) << "no engine operation";
    for (Request* r : reqs) {
        EXPECT_TRUE(r->IsDone());
        EXPECT_NE(r->data(), nullptr);
        r->Release();
    }
    for (const char* line : {"[Boost sync]BundleRequest.State.ResourcesWait, r/builtin",
                             "[Boost sync]BundleRequest.State.BundleWait, b/async",
                             "[Boost sync]BundleRequest.State.AssetWait, f/one"}) {
        EXPECT_EQ(log.Count(std::string("Big Package Request : 0ms, ") + line), 1) << line << log.Dump();
    }
    // The switch is static and would otherwise force the loads of later tests as well.
    AssetBundleManager::mForceSync = false;
}

TEST_F(PackageRequestTest, TextRawAndBytesOfPackageEntries) {
    EXPECT_EQ(AssetBundleManager::LoadText("r/text"), "hello");
    EXPECT_EQ(AssetBundleManager::LoadText("r/empty"), "") << "an empty entry is text, not missing";
    // An absent value means that the entry can't be read as text, while an empty string is a valid
    // result; callers must not treat the two alike.
    EXPECT_EQ(AssetBundleManager::LoadText("t/sync"), std::nullopt) << "a raw texture is no text";
    EXPECT_EQ(AssetBundleManager::LoadBytes("r/text"), Bytes("hello"));
    EXPECT_EQ(AssetBundleManager::LoadBytes("r/empty"), std::vector<uint8_t>{});
    // An embedded bundle is not raw data, so its bytes are not handed out even though the entry
    // exists.
    EXPECT_EQ(AssetBundleManager::LoadBytes("b/sync"), std::nullopt);

    quillon::RawData text = AssetBundleManager::LoadRaw("r/text");
    EXPECT_EQ(text.byteCount, 5);
    ASSERT_NE(text.bytes(), nullptr);
    EXPECT_EQ(*text.bytes(), Bytes("hello"));
    text.Dispose();
    quillon::RawData empty = AssetBundleManager::LoadRaw("r/empty");
    // An empty entry still gives a valid result with a buffer of size zero, so valid(), and not
    // byteCount, tells whether the load worked.
    EXPECT_TRUE(empty.valid());
    EXPECT_EQ(empty.byteCount, 0);
    ASSERT_NE(empty.bytes(), nullptr);
    EXPECT_TRUE(empty.bytes()->empty());
    empty.Dispose();
    // An entry of another kind and an unknown name both give an invalid result.
    EXPECT_FALSE(AssetBundleManager::LoadRaw("t/sync").valid());
    EXPECT_FALSE(AssetBundleManager::LoadRaw("r/none").valid());
}

}  // namespace
