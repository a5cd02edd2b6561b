// The sample's store templates as the content build bundles them: the game-aware content
// tool knows the store's classes, and the popup made from its bundle builds its rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "StoreFixture.h"
#include "engine/AssetBundle.h"
#include "engine/ObjectTemplate.h"

namespace storetest {
namespace {

namespace fs = contenttest::fs;

// Runs the content tool as its own process on a folder holding just the store prefabs, loads the
// bundle it writes, and opens the popup from that bundle instead of from the fixture's templates.
// A tool that cannot handle one of the store's classes shows up either in its output or in a popup
// that lacks its handler or rows. This list decides which files are copied, and its length must
// match the asset count looked for in the tool's output.
constexpr const char* kStoreTemplates[] = {"BubbleStorePopup", "HeadSpaceItem", "StoreButtonItem", "FreeADSItem",
                                           "StoreItem",        "NoADSItem",     "GoldBuyItem"};

// The environment variable wins. Otherwise two parent steps lead from the running program to the
// build folder: /b/tests/prog gives /b, and so /b/tools/lumo3-game.
fs::path GameTool() {
    if (const char* binary = std::getenv("QUILLON_BINARY_DIR")) return fs::path(binary) / "tools" / "lumo3-game";
    // Run by hand: the test program sits in <build>/tests.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "lumo3-game";
}

// The command goes through a shell, so the quotes keep a path with spaces as one argument. The
// path itself must hold no single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST_F(StoreTest, TheGameToolBundlesTheStoreTemplatesAndThePopupFromTheBundleBuilds) {
    ASSERT_TRUE(fs::exists(GameTool())) << GameTool() << " is not built";
    const fs::path folder = root / "store" / "addons" / "briskos";
    fs::create_directories(folder);
    for (const char* name : kStoreTemplates) {
        const std::string file = std::string(name) + ".prefab";
        // The copies keep the addons/briskos folders below the bundled root, because the popup is
        // asked for by that path later.
        fs::copy_file(samples.folder() / "addons" / "briskos" / file, folder / file);
    }
    const fs::path bundle = root / "store.bundle", output = root / "tool-output.txt";
    // Both output streams go to one file, so a failed run can print what the tool said.
    const std::string command = Quoted(GameTool()) + " bundle " + Quoted(root / "store") + " " + Quoted(bundle) +
                                " --prefix '' --assets " + Quoted(samples.folder()) + " > " + Quoted(output) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << contenttest::ReadText(output);
    EXPECT_NE(contenttest::ReadText(output).find("bundled 7 assets"), std::string::npos)
        << contenttest::ReadText(output);

    engine::AssetBundle* loaded = engine::AssetBundle::LoadFromFile(bundle.string());
    ASSERT_NE(loaded, nullptr);
    auto* popup = static_cast<engine::ObjectTemplate*>(
        loaded->LoadAsset("addons/briskos/BubbleStorePopup.prefab", engine::ObjectTemplate::StaticType()));
    ASSERT_NE(popup, nullptr) << log.Dump();
    BubbleStoreHandler* handler = HandlerOf(popup->Instantiate(ui));
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->mTarget) << "the list container on the same object";
    // The list builds its rows on the next frame, so the counts below hold only after this step.
    Frames(1);
    EXPECT_EQ(BubbleStoreHandler::mItemsDic.size(), 14u);
    EXPECT_EQ(handler->transform()->childCount(), 14);
    loaded->Unload(false);
}

}  // namespace
}  // namespace storetest
