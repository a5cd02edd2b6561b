// The editor's templates as the content build bundles them: the game-aware content tool
// knows the editor's classes, and the game loads the sample's scene "DoraraDezozid" from
// its package, whose controller spawns its cell markers from the package.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EditorFixture.h"
#include "content/AssetBundleUri.h"
#include "content/SceneLoad.h"
#include "engine/AssetBundle.h"
#include "engine/ObjectTemplate.h"
#include "meta/CrossBoardWidget.h"

namespace editortest {
namespace {

// Checks the editor's templates at two levels. One test runs the content tool as a child process
// on two copied templates and instantiates both from the bundle it writes. The other points the
// content managers at the built sample's package and loads the scene through SceneLoad. Both find
// the build through BinaryDir, which prefers QUILLON_BINARY_DIR and otherwise goes two levels up
// from the running program. The first test fails when the tool is not built, while the second is
// skipped when the package is absent.
fs::path BinaryDir() {
    if (const char* binary = std::getenv("QUILLON_BINARY_DIR")) return binary;
    // Run by hand: the test program sits in <build>/tests.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The single quotes make the shell behind std::system take a path with spaces as one argument, so
// the path itself must hold no single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST_F(EditorTest, TheGameToolBundlesTheSceneAndTheMarkerAndBothBuildFromTheBundle) {
    const fs::path tool = BinaryDir() / "tools" / "lumo3-game";
    ASSERT_TRUE(fs::exists(tool)) << tool << " is not built";
    const fs::path staged = root / "editor";
    // The relative names are kept under the staging folder because the assets are looked up in the
    // bundle by the same names below.
    for (const char* name : {"ScenesList/DoraraDezozid/gui/DoraraDezozid.prefab", "addons/briskos/CrossBoardWidget.prefab"}) {
        fs::create_directories((staged / name).parent_path());
        fs::copy_file(samples.folder() / name, staged / name);
    }
    const fs::path bundle = root / "editor.bundle", output = root / "tool-output.txt";
    // The redirection of stderr must follow that of stdout, so that both streams end up in the
    // file that the failure messages print.
    const std::string command = Quoted(tool) + " bundle " + Quoted(staged) + " " + Quoted(bundle) +
                                " --prefix '' --assets " + Quoted(samples.folder()) + " > " + Quoted(output) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << contenttest::ReadText(output);
    EXPECT_NE(contenttest::ReadText(output).find("bundled 2 assets"), std::string::npos)
        << contenttest::ReadText(output);

    engine::AssetBundle* loaded = engine::AssetBundle::LoadFromFile(bundle.string());
    ASSERT_NE(loaded, nullptr);
    auto* marker = static_cast<engine::ObjectTemplate*>(
        loaded->LoadAsset("addons/briskos/CrossBoardWidget.prefab", engine::ObjectTemplate::StaticType()));
    ASSERT_NE(marker, nullptr) << log.Dump();
    const auto* widget = marker->Instantiate(nullptr)->GetComponent<quillon::CrossBoardWidget>();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->mCircle) << "the circle child found on creation";

    auto* editorScene = static_cast<engine::ObjectTemplate*>(loaded->LoadAsset(
        "ScenesList/DoraraDezozid/gui/DoraraDezozid.prefab", engine::ObjectTemplate::StaticType()));
    ASSERT_NE(editorScene, nullptr) << log.Dump();
    scene = editorScene->Instantiate(nullptr);
    Frames(1);
    ASSERT_NE(DoraraDezozidScene::main, nullptr);
    EXPECT_TRUE(DoraraDezozidScene::main->mCreator.editCtrl);
    EXPECT_TRUE(DoraraDezozidScene::main->mCurrentBubble);
    loaded->Unload(false);
}

// The built sample, as the executable runs it.
class GameSceneTest : public EditorTest {
protected:
    // The skip comes before any manager or path is replaced, so a skipped test leaves the base
    // fixture's setup as it was.
    void SetUp() override {
        EditorTest::SetUp();
        app = BinaryDir() / "samples" / "demo";
        if (!fs::exists(app / "base.apk" / "assets" / "base.lumo3")) GTEST_SKIP() << "the sample is not built";
        // The managers set up earlier are freed first, and the paths are all in place before the
        // Init calls that build on them.
        quillon::AssetBundleManager::Free();
        engine::Application::set_dataPath((app / "data").string());
        engine::Application::set_resourcesPath((contenttest::SourceDir() / "samples" / "demo" / "resources").string());
        quillon::qv_gameware::dataPath = (app / "base.apk").string();
        quillon::AssetBundleUri::Reset();
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        quillon::PrefabManager::Init();
    }
    void TearDown() override {
        quillon::SceneLoad::Reset();
        EditorTest::TearDown();
    }
    fs::path app;
};

TEST_F(GameSceneTest, TheSampleSceneLoadsFromThePackageAndOpensALevel) {
    quillon::SceneLoad::Load("DoraraDezozid", true);
    ASSERT_TRUE(quillon::SceneLoad::IsLoading()) << log.Dump();
    // The load spreads over frames; the limit of 300, 5 s at 60 frames a second, turns a stuck
    // load into a failed assertion rather than a hang.
    for (int i = 0; i < 300 && quillon::SceneLoad::IsLoading(); ++i) Frames(1);
    ASSERT_FALSE(quillon::SceneLoad::IsLoading()) << log.Dump();
    editor = DoraraDezozidScene::main;
    ASSERT_NE(editor, nullptr) << log.Dump();
    ASSERT_TRUE(engine::GameObject::Find("GUI/DoraraDezozid/Panel/Container/TopSticker/CrossBoard"));

    // An empty string means the script ran without an error; otherwise the comparison prints the
    // error text.
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
    EXPECT_EQ(editor->mCreator.mCrossBoardWidgets.size(), 950u) << log.Dump();
    EXPECT_TRUE(fs::exists(PackageFile("novice")));
    EXPECT_GT(Counts(quillon::CrossBoardWidget::kTemplate).spawns, 0);
}

}  // namespace
}  // namespace editortest
