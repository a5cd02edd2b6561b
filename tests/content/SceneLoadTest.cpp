/*
 * Runs whole scene loads frame by frame and watches what they leave behind: scene roots, UI
 * events, requests in flight, the frame rate, the fade overlay and the pools. A scene is an
 * index.json plus templates, written by the tests; Start then brings up the catalogue, the loader
 * worker and the pools, and SceneLoad::Load begins a load that advances only as the player is
 * stepped. Much of the state is static, so the fixture resets it around each test. Some tests stop
 * the loader threads and do the package reads themselves, which keeps loads in flight for as long
 * as they need.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ContentFixture.h"
#include "app/GameApp.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/PrefabManager.h"
#include "content/PrefabPoolExtensions.h"
#include "content/SceneDataTool.h"
#include "content/SceneLoad.h"
#include "data/LocalSave.h"
#include "engine/Application.h"
#include "engine/AsyncOperation.h"
#include "engine/ObjectTemplate.h"
#include "engine/RawImage.h"
#include "engine/Player.h"
#include "ui/CameraFade.h"
#include "ui/OrlUI2DParent.h"

namespace {

using namespace contenttest;
using engine::GameObject;
using quillon::SceneLoad;
using quillon::SceneLoadInfo;

constexpr float kFrame = 1.0f / 60;

// A 2x2 RGB24 raw texture.
std::string RawTexture() {
    std::string bytes = {2, 0, 2, 0, 3, 1, 0, 0};
    // Four pixels of three bytes each: 12 bytes after the leading 8, 20 in total.
    bytes.append(2 * 2 * 3, '\x40');
    return bytes;
}

// The root object (browse mode: it starts nothing itself), the catalogue over built-in
// resources, the loader worker and the pools; every event of the UI bus is recorded.
class SceneLoadTest : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        quillon::GameGlobal::Reset();
        player = std::make_unique<engine::Player>();
        GameObject* root = GameObject::Create("GameApp");
        // The object stays inactive while the component is added and its fields are filled in, so
        // that the play mode and the fade prefab are in place when SetActive(true) wakes it.
        root->SetActive(false);
        auto* app = root->AddComponent<quillon::GameApp>();
        app->gamePlay = quillon::GameChoose::Browse;
        // The RawImage is what the fade draws with; a later test reads its alpha to follow the
        // fade.
        const std::string fade = R"({"name": "Fade", "components": [{"type": "Engine.RawImage"}]})";
        app->kFadePrefab = engine::ObjectTemplate::CreateFromJson(
            "Fade", {reinterpret_cast<const uint8_t*>(fade.data()), fade.size()});
        root->SetActive(true);
        observer = quillon::OrlUI2DParent::AddObserver([this](std::string_view name,
                                                              std::span<const quillon::FWArg> args) {
            // The event is stored before the hook runs, so it is on record even when the hook
            // throws. The format is the name, a space and the first argument, such as
            // "SCENE_UNLOAD s2".
            events.push_back(std::string(name) + " " + (args.empty() ? std::string() : std::string(args[0].asText())));
            if (onEvent) onEvent(name);
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is removed before anything is torn down that
        // might still send an event.
        quillon::OrlUI2DParent::RemoveObserver(observer);
        SceneLoad::Reset();
        player.reset();
        engine::AsyncOperation::ClearAll();
        quillon::LocalSave::Reset();
        quillon::GameGlobal::Reset();
        ContentFixture::TearDown();
    }
    // Separate from SetUp so that a test can put its packages and scene files in place before the
    // catalogue starts.
    void Start() {
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        quillon::PrefabManager::Init();
    }
    // A scene description and its templates among the built-in resources.
    void WriteScene(const std::string& id, const std::string& index, const std::vector<std::string>& templates) {
        WriteText(resources() / "ScenesList" / id / "index.json", index);
        for (const std::string& t : templates) {
            // The child is named after the scene, so finding "s2" below a panel proves that the
            // template came from the folder of s2 and not from that of s1.
            WriteText(resources() / "ScenesList" / id / (t + ".prefab"),
                      R"({"name": "root", "children": [{"name": ")" + id + R"("}]})");
        }
    }
    // A shipped package of `count` raw textures "png/t<i>", named for the next load, and the
    // set-up with the loader threads stopped: reads are made by the test, so that loads
    // stay in flight over many frames.
    void PreloadTextures(int count) {
        std::vector<PackageEntry> textures;
        for (int i = 0; i < count; ++i) textures.push_back({"png/t" + std::to_string(i), RawTexture(), 2});
        WritePackage(assets() / "base.lumo3", textures);
        WriteText(resources() / "lumo3_idx.txt", "base.lumo3");
        Start();
        // From here on a read happens only when a test calls Flush, so the test decides how many
        // requests finish in each frame.
        quillon::AssetBundleWorker::mInstance->StopThread();
        // Only lists the names; loading them is part of the next SceneLoad::Load.
        for (const PackageEntry& t : textures) SceneLoad::Preload(t.name);
    }
    // Steps frames until the load has ended, at most `limit`; the frames run. With the
    // loader threads stopped, `reads` package reads are made before each frame.
    int StepWhileLoading(int limit = 200, int reads = 0) {
        // Returns the number of frames stepped, counted from 1, or -1 when the limit is reached,
        // which is why callers assert a result above 0. One frame runs even if nothing is loading,
        // so a return of 1 alone does not prove that a load had started.
        for (int i = 1; i <= limit; ++i) {
            if (reads > 0) quillon::AssetBundleWorker::Flush(reads);
            player->Step(kFrame);
            if (!SceneLoad::IsLoading()) return i;
        }
        return -1;
    }
    static GameObject* Child(GameObject* parent, const std::string& name) {
        // Null in gives null out, so lookups can be nested and a missing level fails the
        // expectation instead of crashing.
        engine::Transform* t = parent ? parent->transform()->Find(name) : nullptr;
        return t ? t->gameObject() : nullptr;
    }

    std::unique_ptr<engine::Player> player;
    std::vector<std::string> events;
    // An optional hook for checks that must be made at the moment of an event; it may throw to
    // play a failing listener.
    std::function<void(std::string_view)> onEvent;
    int observer = 0;
    testsupport::LogCapture log;
};

TEST_F(SceneLoadTest, TheSecondLoadUnloadsTheFirstSceneAndClearsThePools) {
    // "Extra" is not a list the loader knows, so just the two roots GUI and GameNode should
    // appear. Panel is read from gui/ and Board from independent/.
    WriteScene("s1", R"({"GUI": {"files": ["Panel"]}, "GameNode": {"files": ["Board"]}, "Extra": {"files": ["x"]}})",
               {"gui/Panel", "independent/Board"});
    // The index leaves out GUI on purpose, but gui/Panel is still written, because the list kept
    // from s1 will look for it in the folder of s2.
    WriteScene("s2", R"({"GameNode": {"files": ["Board"]}})", {"gui/Panel", "independent/Board"});
    WriteText(resources() / "addons/briskos/Item.prefab", R"({"name": "Item"})");
    Start();
    // An instance is parked before any scene exists, to tell apart the first load, which leaves
    // the pools alone, from the second, which clears them.
    GameObject* item = quillon::PrefabPoolExtensions::SpawnGameObject(nullptr, "addons/briskos/Item");
    quillon::PrefabPoolExtensions::GreenRecycle(item);
    engine::Ref<GameObject> parked = item;

    SceneLoad::Load("s1", false);
    ASSERT_TRUE(SceneLoad::IsLoading());
    ASSERT_GT(StepWhileLoading(), 0) << log.Dump();
    EXPECT_EQ(events, (std::vector<std::string>{"SCENE_LOAD_FINISHED s1"})) << "no unload before the first scene";
    EXPECT_TRUE(parked) << "the first load clears no pool";
    engine::Ref<GameObject> gui = GameObject::Find("GUI");
    engine::Ref<GameObject> node = GameObject::Find("GameNode");
    ASSERT_TRUE(gui && node);
    ASSERT_TRUE(Child(gui.get(), "Panel")) << "named after its template";
    EXPECT_TRUE(Child(Child(gui.get(), "Panel"), "s1"));
    EXPECT_TRUE(Child(node.get(), "Board"));
    ASSERT_EQ(SceneLoad::mScene0->mObjs.size(), 2u) << "only the two roots are listed";

    // Emptied so that the comparison below covers the second load alone.
    events.clear();
    onEvent = [&](std::string_view name) {
        // Checks made inside the events fix the order: listeners still see the old roots during
        // SCENE_UNLOAD, and the completion line is logged before SCENE_LOAD_FINISHED goes out.
        if (name == "SCENE_UNLOAD") {
            EXPECT_TRUE(gui && node) << "the old roots go after the event";
        } else if (name == "SCENE_LOAD_FINISHED") {
            EXPECT_TRUE(log.Has("SceneLoad s2 done : time=")) << log.Dump();
        }
    };
    SceneLoad::Load("s2", false);
    ASSERT_GT(StepWhileLoading(), 0) << log.Dump();
    EXPECT_EQ(events, (std::vector<std::string>{"SCENE_UNLOAD s2", "SCENE_LOAD_FINISHED s2"}));
    EXPECT_FALSE(gui);
    EXPECT_FALSE(node);
    EXPECT_FALSE(parked) << "pools are cleared after an unload";
    // "GUI" is missing from the new description: the earlier list, under the new scene's path.
    GameObject* panel = Child(GameObject::Find("GUI"), "Panel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(Child(panel, "s2"));
    EXPECT_TRUE(Child(Child(GameObject::Find("GameNode"), "Board"), "s2"));
    EXPECT_FALSE(log.Has("failed load async asset")) << log.Dump();
}

TEST_F(SceneLoadTest, ProgressRisesRequestsStayWithinFortyAndTheFrameRateComesBackAfterForceSync) {
    WriteScene("s", R"({"GUI": {"files": ["Panel"]}})", {"gui/Panel"});
    PreloadTextures(100);
    // The name is already listed, so the count must stay at 100 and not become 101.
    SceneLoad::Preload("png/t0");
    ASSERT_EQ(SceneLoad::mPreloadAssetsList->size(), 100u) << "a name is listed once";

    SceneLoad::Load("s", false);
    float last = 0;
    size_t mostInFlight = 0;
    int frames = 0;
    // The frame limit keeps a load that hangs from blocking the test run.
    while (SceneLoad::IsLoading() && frames++ < 1000) {
        EXPECT_EQ(engine::Application::targetFrameRate(), -1);
        const float p = SceneLoad::progress();
        EXPECT_GE(p, last) << "frame " << frames;
        last = p;
        mostInFlight = std::max(mostInFlight, SceneLoadInfo::mRequestQueue.size());
        // One read a frame is slower than new requests are made, so the queue fills up to its cap.
        // With 100 textures waiting, the largest size seen must be exactly 40: less would mean the
        // cap was never reached.
        quillon::AssetBundleWorker::Flush(1);
        player->Step(kFrame);
    }
    ASSERT_FALSE(SceneLoad::IsLoading());
    EXPECT_EQ(mostInFlight, 40u);
    EXPECT_FLOAT_EQ(SceneLoad::progress(), 1.0f);
    EXPECT_TRUE(SceneLoadInfo::mRequestQueue.empty());
    EXPECT_TRUE(SceneLoadInfo::mCacheDic.empty()) << "the preloaded assets left the cache";
    EXPECT_FALSE(SceneLoad::mPreloadAssetsList);

    // Asynchronous loads are served at once for a while; the rate comes back after that.
    EXPECT_TRUE(quillon::AssetBundleManager::mForceSync);
    EXPECT_EQ(engine::Application::targetFrameRate(), -1);
    // Stops at the log line, with ten frames as the upper bound; only after it may the saved rate
    // be back.
    for (int i = 0; i < 10 && !log.Has("[SceneLoad] done force sync"); ++i) player->Step(kFrame);
    ASSERT_TRUE(log.Has("[SceneLoad] done force sync"));
    EXPECT_EQ(engine::Application::targetFrameRate(), quillon::GameApp::mSaveFPS);
    EXPECT_FALSE(quillon::AssetBundleManager::mForceSync);
    EXPECT_FALSE(log.Has("failed load async asset")) << log.Dump();
}

TEST_F(SceneLoadTest, ALoadInItsStagesIsEndedCleanlyByTheNextLoad) {
    WriteScene("slow", "{}", {});
    WriteScene("next", R"({"GameNode": {"files": ["Board"]}})", {"independent/Board"});
    // Fifty textures are more than the 40 requests allowed at once, and no reads are made yet, so
    // the load is certain to be caught with requests in flight.
    PreloadTextures(50);
    SceneLoad::Load("slow", false);
    // The requests appear only after the earlier stages, so frames are stepped until the first one
    // is queued.
    for (int i = 0; i < 20 && SceneLoadInfo::mRequestQueue.empty(); ++i) player->Step(kFrame);
    ASSERT_FALSE(SceneLoadInfo::mRequestQueue.empty());
    quillon::Request* held = SceneLoadInfo::mRequestQueue.front();
    // The new load must give back exactly one reference, the one held by the ended load; any
    // others on the request stay.
    const int refs = held->RefCount;

    SceneLoad::Load("next", false);
    EXPECT_TRUE(SceneLoadInfo::mRequestQueue.empty());
    EXPECT_EQ(held->RefCount, refs - 1) << "the earlier load's requests are released";
    EXPECT_TRUE(SceneLoad::IsLoading());
    EXPECT_TRUE(quillon::AssetBundleWorker::work2enabled) << "the new load opened the gate again";
    // Fifty reads a frame are enough to finish all the earlier ones in a single frame. Without
    // them the unload would go on waiting, since no thread is reading.
    ASSERT_GT(StepWhileLoading(200, 50), 0) << "the unload after it waits for the earlier reads";
    // The ended load had made its (empty) scene already: that one is unloaded; it never finished.
    EXPECT_EQ(events, (std::vector<std::string>{"SCENE_UNLOAD next", "SCENE_LOAD_FINISHED next"}));
    EXPECT_TRUE(GameObject::Find("GameNode/Board"));
    // The gate is open only while a load runs, and closes when the load has ended.
    EXPECT_FALSE(quillon::AssetBundleWorker::work2enabled);
}

TEST_F(SceneLoadTest, FailingListenersEndNeitherThePreviousSceneNorTheLoad) {
    WriteScene("a", R"({"GameNode": {"files": ["Board"]}})", {"independent/Board"});
    Start();
    SceneLoad::Load("a", false);
    ASSERT_GT(StepWhileLoading(), 0);
    engine::Ref<GameObject> node = GameObject::Find("GameNode");
    ASSERT_TRUE(node);
    // Set only after the first load, so it throws on both events of the second: the unload and the
    // finish.
    onEvent = [](std::string_view name) { throw std::runtime_error("listener failed at " + std::string(name)); };
    // The same scene again, so the Board found below could be mistaken for the old one; the
    // reference to the old GameNode is what tells them apart.
    SceneLoad::Load("a", false);
    ASSERT_GT(StepWhileLoading(), 0);
    EXPECT_FALSE(node);
    EXPECT_TRUE(log.Has("listener failed at SCENE_UNLOAD")) << log.Dump();
    EXPECT_TRUE(GameObject::Find("GameNode/Board"));
    EXPECT_EQ(events.back(), "SCENE_LOAD_FINISHED a");
    // A failing finish listener does not keep the frame rate uncapped either.
    EXPECT_TRUE(log.Has("listener failed at SCENE_LOAD_FINISHED"));
    // Ten frames cover the forced synchronous phase, after which the rate has to be restored
    // although the finish listener threw.
    player->StepFrames(10, kFrame);
    EXPECT_TRUE(log.Has("[SceneLoad] done force sync"));
    EXPECT_EQ(engine::Application::targetFrameRate(), quillon::GameApp::mSaveFPS);
}

TEST_F(SceneLoadTest, ADescriptionThatDoesNotReadStartsNoLoad) {
    // A null index writes no file at all, and a null message means that the log is not checked.
    // "list" is valid JSON, but an array where an object is needed.
    struct Case {
        const char* id;
        const char* index;  // null: no description
        const char* logged;
    } cases[] = {
        {"none", nullptr, nullptr},
        {"empty", "", nullptr},
        {"bad", "{\"GUI\": ", "Bad scene json file ScenesList/bad/index : "},
        {"deep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", "Bad scene json file"},
        {"list", "[]", nullptr},
    };
    for (const Case& c : cases) {
        if (c.index) WriteText(resources() / "ScenesList" / c.id / "index.json", c.index);
    }
    Start();
    for (const Case& c : cases) {
        // "bad" and "deep" look for the same message, so without clearing the log the first could
        // satisfy the check of the second.
        log.Clear();
        SceneLoad::Load(c.id, false);
        EXPECT_FALSE(SceneLoad::IsLoading()) << c.id;
        if (c.logged) {
            EXPECT_TRUE(log.Has(c.logged)) << c.id << "\n" << log.Dump();
        }
    }

    // A first description naming no list loads an empty scene; the asset stage ends at once.
    WriteScene("bare", R"({"Other": {"files": ["x"]}})", {});
    // The second argument asks for the fade, which the earlier loads in these tests leave off.
    SceneLoad::Load("bare", true);
    ASSERT_GT(StepWhileLoading(), 0);
    EXPECT_FALSE(GameObject::Find("GUI"));
    EXPECT_FALSE(GameObject::Find("GameNode"));
    // No earlier scene has left a list to fall back on, unlike in the two-scene test above, so it
    // stays empty.
    EXPECT_TRUE(quillon::SceneDataTool::mInfo.GUI.empty());
    const engine::RawImage* overlay = quillon::CameraFade::mInstance->m_FadeRawImage.get();
    ASSERT_TRUE(overlay);
    EXPECT_FLOAT_EQ(overlay->color().a, 1.0f) << "black until the scene is built";
    // 75 frames of 1/60 second are 1.25 seconds, enough for the overlay to go from opaque to
    // clear.
    player->StepFrames(75, kFrame);
    EXPECT_FLOAT_EQ(overlay->color().a, 0.0f) << "faded back in";
}

TEST_F(SceneLoadTest, PreloadedAssetsAreTakenOnceAndTheRestIsReported) {
    WriteText(resources() / "tex/a.tex", RawTexture());
    WriteText(resources() / "tex/b.tex", RawTexture());
    Start();
    SceneLoad::PreloadClear();
    EXPECT_FALSE(log.Has("Preload not hit")) << "nothing to report without a cache";
    engine::Object* a = SceneLoad::GetPreloadAsset<engine::Texture2D>("tex/a", ".tex");
    ASSERT_TRUE(a) << "loaded at once without a cache";

    // The load's own cache is filled by hand, in place of a real asset stage.
    SceneLoadInfo::mCacheDic["tex/a"] = a;
    SceneLoadInfo::mCacheDic["tex/b"] = quillon::AssetBundleManager::Load("tex/b");
    const std::vector<std::string> names = {"tex/a", "tex/b", "tex/none"};
    SceneLoadInfo::CheckAssets(&names);
    // Three names were asked for, but "tex/none" has nothing in the cache, so two assets are
    // handed over.
    ASSERT_EQ(SceneLoad::mCachePreloadAssetsDic->size(), 2u);
    // Taking an asset also removes it. Only "tex/b" is left when the cache is cleared, so it alone
    // is reported as not used.
    EXPECT_EQ(SceneLoad::GetPreloadAsset("tex/a", ""), a);
    EXPECT_EQ(SceneLoad::mCachePreloadAssetsDic->size(), 1u) << "taken out";
    SceneLoad::PreloadClear();
    EXPECT_EQ(log.Count("Preload not hit : tex/b"), 1);
    EXPECT_FALSE(SceneLoad::mCachePreloadAssetsDic);
}

// The sample content's scene, from the package the build makes of it.
TEST_F(SceneLoadTest, TheSampleSceneLoads) {
    const char* binary = std::getenv("QUILLON_BINARY_DIR");
    // Without the variable, the build directory is taken to be two levels above the running
    // executable: for build/tests/x that gives build.
    const fs::path build = binary ? fs::path(binary) : fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const fs::path app = build / "samples" / "demo";
    // base.apk is a directory here, laid out like an unpacked package. If the build has not made
    // it, the test is skipped instead of failing.
    if (!fs::exists(app / "base.apk" / "assets" / "base.lumo3")) GTEST_SKIP() << "the sample is not built";
    // All paths are pointed at the sample and the uri state is reset before Start, so the
    // catalogue comes up on the sample's content and not on the fixture's.
    engine::Application::set_dataPath((app / "data").string());
    engine::Application::set_resourcesPath((SourceDir() / "samples" / "demo" / "resources").string());
    quillon::qv_gameware::dataPath = (app / "base.apk").string();
    quillon::AssetBundleUri::Reset();
    Start();
    SceneLoad::Load("demo", true);
    ASSERT_TRUE(SceneLoad::IsLoading()) << log.Dump();
    ASSERT_GT(StepWhileLoading(300), 0) << log.Dump();
    EXPECT_TRUE(GameObject::Find("GUI/Title/StartButton"));
    EXPECT_TRUE(GameObject::Find("GameNode/Board/Row2"));
    EXPECT_TRUE(GameObject::Find("GameNode/Shooter/Bubble"));
    // There was no scene before this one, so no SCENE_UNLOAD is expected.
    EXPECT_EQ(events, (std::vector<std::string>{"SCENE_LOAD_FINISHED demo"}));
}

}  // namespace
