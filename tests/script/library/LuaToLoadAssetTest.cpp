/*
 * Tests loading, unloading and caching of assets from scripts against a small catalogue on disk.
 * The fixture lays out files and paths, then starts the bundle manager, whose state is static and
 * outlives a test unless it is freed. The tests move between the script functions and direct calls
 * to the manager, so that what a script did can be checked by what the manager still holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "content/AssetBundleManager.h"
#include "content/AssetPoolFixture.h"
#include "content/ContentFixture.h"
#include "content/Lumo3Reader.h"
#include "content/PkgFunctions.h"
#include "content/SceneLoad.h"
#include "engine/Application.h"
#include "engine/AsyncOperation.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"
#include "platform/qv_gameware.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/ScriptCases.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using quillon::AssetBundleManager;
using quillon::SceneLoad;
using ::testing::HasSubstr;

// A started host over a catalogue of the built-in text "t/hello" and a shipped package
// holding the raw texture "p/raw".
class LuaToLoadAssetTest : public ScriptCaseTest {
protected:
    void SetUp() override {
        ScriptCaseTest::SetUp();
        // The data path is global to the process, so the old value is kept for TearDown to put
        // back.
        previousData = engine::Application::dataPath();
        engine::Application::set_dataPath((dir / "app" / "data").string());
        quillon::qv_gameware::dataPath = (dir / "app" / "base.apk").string();
        // "base.apk" is an ordinary folder here, with the package lying at the place under it
        // where shipped assets are looked up.
        contenttest::WritePackage(dir / "app" / "base.apk" / "assets" / "base.lumo3",
                                  {{"p/raw", contenttest::RawTexture(), 2}});
        Write("lumo3_idx.txt", "base.lumo3");
        Write("t/hello.txt", "hello");
        // The paths have just changed, so the URI state is reset first, and Init comes last, when
        // the package and the index files are already written.
        quillon::AssetBundleUri::Reset();
        AssetBundleManager::Init();
    }
    void TearDown() override {
        // Scripts and pending operations go before the assets they may refer to. The URI state is
        // reset only after the data path is restored, so nothing worked out from this test's
        // folder carries over to the next test.
        SceneLoad::Reset();
        ScriptCaseTest::TearDown();
        engine::AsyncOperation::ClearAll();
        AssetBundleManager::Free();
        AssetBundleManager::mPkgAssetInfosDic.reset();
        AssetBundleManager::mResAssetInfos.reset();
        quillon::Lumo3Reader::clear();
        quillon::PkgFunctions::releaseAllPkg();
        engine::Application::set_dataPath(previousData);
        quillon::AssetBundleUri::Reset();
    }
    // PushObject leaves the value on the Lua stack and lua_setglobal pops it, so the stack ends at
    // the height it started with.
    void Global(const char* name, engine::Object* obj) {
        quillon::LuaToAddonMgr::PushObject(obj);
        lua_setglobal(L, name);
    }

    std::string previousData;
};

TEST_F(LuaToLoadAssetTest, APreloadedAssetIsTakenOnceThenTheNameLoads) {
    // A texture is stored under the name of a text asset, so the type of what the script receives
    // tells whether it came from the preload slot or from the catalogue.
    engine::Texture2D* preloaded = engine::Texture2D::Create("preloaded", 2, 2, engine::TextureFormat::RGBA32, false);
    SceneLoad::mCachePreloadAssetsDic =
        std::make_unique<std::unordered_map<std::string, engine::Ref<engine::Object>>>();
    (*SceneLoad::mCachePreloadAssetsDic)["t/hello"] = preloaded;
    Global("pre", preloaded);
    ASSERT_EQ(Run("calls = 0 function Take(a) calls = calls + 1 got = a end"), "");
    // The rows share Lua state and must run in this order. The first load takes the preload and
    // the second gets the text, which makes two calls; the unknown name and the number 12 then add
    // none, so `calls` is still 2.
    ExpectCases({
        {"J(Quillon.LoadAsset('t/hello', Take, 'ignored'))", "0:"},
        {"got == pre", "true"},
        {"(function() Quillon.LoadAsset('t/hello', Take) return got == pre end)()", "false"},
        {"tostring(got):match('^[^:]*')", "hello (Engine.TextAsset)"},
        {"(function() Quillon.LoadAsset('t/none', Take) Quillon.LoadAsset(12, Take) return calls end)()", "2"},
        {"select(2, pcall(Quillon.LoadAsset, true, Take))", "invalid arguments to method: LoadAsset"},
        {"select(2, pcall(Quillon.LoadAsset, 'a'))", "invalid arguments to method: LoadAsset"},
        {"select(2, pcall(Quillon.LoadAsset, 'a', 'f'))", "invalid arguments to method: LoadAsset"},
    });
    EXPECT_TRUE(SceneLoad::mCachePreloadAssetsDic->empty()) << "the preload slot was emptied";
    // An error raised inside the callback reaches the script that called LoadAsset, where pcall
    // can catch it.
    EXPECT_THAT(Eval("select(2, pcall(Quillon.LoadAsset, 't/hello', function() error('in fn') end))"),
                HasSubstr("in fn"));
}

TEST_F(LuaToLoadAssetTest, UnloadDestroysARawPackageTextureAndCacheHoldsAnAsset) {
    EXPECT_EQ(Run("Quillon.UnloadAsset('p/raw') Quillon.UnloadAsset('') Quillon.UnloadAsset()"), "")
        << "never loaded: nothing";
    auto* raw = AssetBundleManager::Load<engine::Texture2D>("p/raw");
    ASSERT_NE(raw, nullptr);
    // The reference turns false once its object is destroyed, whereas `raw` would dangle, so the
    // id is also read now, before the unload.
    const engine::Ref<engine::Texture2D> first(raw);
    const int32_t firstId = raw->GetInstanceID();
    ASSERT_EQ(Run("Quillon.UnloadAsset('p/raw')"), "");
    EXPECT_FALSE(first) << "destroyed";
    // The manager must forget the texture as well; if it kept the entry, the next Load could hand
    // out a destroyed object.
    EXPECT_EQ(AssetBundleManager::GetAsset("p/raw"), nullptr);
    auto* again = AssetBundleManager::Load<engine::Texture2D>("p/raw");
    ASSERT_NE(again, nullptr);
    // A differing instance id is the proof of a new object, since a new one could land at the same
    // address.
    EXPECT_NE(again->GetInstanceID(), firstId) << "a later use makes a new one";

    // Any other asset stays loaded.
    engine::Object* text = AssetBundleManager::Load("t/hello");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(Run("Quillon.UnloadAsset('t/hello')"), "");
    // Unloading by name is no general release: for this text asset the manager still returns the
    // very same pointer.
    EXPECT_EQ(AssetBundleManager::GetAsset("t/hello"), text);

    ExpectCases({
        {"tostring(Quillon.CacheAsset('t/hello')):match('^[^:]*')", "hello (Engine.TextAsset)"},
        {"Quillon.CacheAsset('t/none')", "nil"},
    });
    // Caching leaves a mark on the asset's catalogue entry besides returning the asset to the
    // script.
    EXPECT_TRUE(AssetBundleManager::GetAssetInfo("t/hello")->cacheState());
}

}  // namespace
}  // namespace hosttest
