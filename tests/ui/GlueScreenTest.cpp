/*
 * Covers how a menu root takes over the static UI state and opens its start frame, and how the
 * screen measures are worked out. A test writes the start frame's template and sets up the
 * catalogue with Content, then Menu instantiates a root carrying a GlueScreen. The canvas and
 * camera are registered during instantiation, while the start frame and the account event follow
 * one frame later. Much of the state is static and outlives a test, so the fixture and some tests
 * put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "content/AssetBundleManager.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "platform/iap.h"
#include "puzzle/board/BubblesFooter.h"
#include "support/LogCapture.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"
#include "ui/GlueScreen.h"
#include "ui/OrlUI2DParent.h"

namespace uitest {
namespace {

using engine::GameObject;
using quillon::BubblesFooter;
using quillon::GlueScreen;
using quillon::OrlUI2DParent;

// The panel starts at depth 3; the first-start test expects 4 once the frame has been opened under
// the menu.
constexpr const char* kStartFrame = R"({"name": "Glue", "components": [
    {"type": "Quillon.LuaCSFrame", "m_addon": "frame"}, {"type": "Toolkit.Panel", "depth": 3}]})";
// The inactive camera comes first among the children, so a search that ignored the active state
// would pick "Off" instead of "Eye".
constexpr const char* kMenuWithRoot = R"({"name": "Menu",
    "components": [{"type": "Toolkit.Root", "manualHeight": 1280}, {"type": "Quillon.GlueScreen"}],
    "children": [{"name": "Off", "active": false, "components": [{"type": "Engine.Camera"}, {"type": "Toolkit.Camera"}]},
                 {"name": "Eye", "components": [{"type": "Engine.Camera", "farClipPlane": 1000}, {"type": "Toolkit.Camera"}]}]})";

class GlueScreenTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Logs each event as its name and argument count, so "SCENE_ACCOUNT_LOGIN/0" is that event
        // without arguments.
        observer = OrlUI2DParent::AddObserver([this](std::string_view name, std::span<const quillon::FWArg> args) {
            events.push_back(std::string(name) + "/" + std::to_string(args.size()));
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it must be removed before the fixture is gone.
        OrlUI2DParent::RemoveObserver(observer);
        // The start mode is static. Tests that change it would otherwise decide how the menu of
        // the next test starts.
        GlueScreen::glue_conf_s = GlueScreen::k_acct_app1st;
        UITest::TearDown();
    }
    // The catalogue over the built-in resources, with the start frame's template when given.
    void Content(const char* startFrame) {
        // Written before Init, so the template is already there when the catalogue is set up. With
        // null no file is written, which gives the case of a missing template.
        if (startFrame) contenttest::WriteText(resources() / "addons/glue/GlueScreen.prefab", startFrame);
        quillon::AssetBundleManager::Init();
    }
    GameObject* Menu(const char* json = kMenuWithRoot) { return Template(json)->Instantiate(); }

    std::vector<std::string> events;
    int observer = 0;
};

TEST_F(GlueScreenTest, PortraitAdaptationFollowsTheAspectAndTheActiveHeight) {
    struct Case {
        int w, h, activeHeight;
        int cutoff, rows;
        float zoom, spriteScale, toScreen;
    };
    // Pix2ScrHeight is half the active height (1280 gives 640, 640 gives 320) and PixSpriteScale
    // is 1280 divided by it, hence 2 in the last row. Of these screens only 1080 x 2340 is taller
    // than 16:9 and gets a cutoff, and only the 3:4 one drops to 6 rows with a smaller zoom.
    const Case cases[] = {
        {1080, 1920, 1280, 0, 8, 1, 1, 640},
        {1080, 2340, 1280, 419, 8, 1, 1, 640},
        {1536, 2048, 1280, 0, 6, 0.866f, 1, 640},
        {720, 1280, 640, 0, 8, 1, 2, 320},
    };
    testsupport::LogCapture log;
    // One root serves the four rows, so each adaptation must overwrite the measures left by the
    // row before.
    auto* root = GameObject::Create("UI")->AddComponent<toolkit::Root>();
    for (const Case& c : cases) {
        // Size and active height are both set before the call, since the measures are worked out
        // from the two together.
        engine::Screen::SetSize(c.w, c.h);
        root->manualHeight = c.activeHeight;
        OrlUI2DParent::AdaptUIPortrait(root);
        const std::string at = std::to_string(c.w) + " x " + std::to_string(c.h);
        EXPECT_EQ(OrlUI2DParent::PORTRAIT_CUTOFF, c.cutoff) << at;
        EXPECT_EQ(BubblesFooter::rows, c.rows) << at;
        EXPECT_FLOAT_EQ(BubblesFooter::zoomTree, c.zoom) << at;
        EXPECT_FLOAT_EQ(BubblesFooter::PixSpriteScale, c.spriteScale) << at;
        EXPECT_FLOAT_EQ(BubblesFooter::Pix2ScrHeight, c.toScreen) << at;
        EXPECT_FLOAT_EQ(BubblesFooter::Pix2InvScrHeight, 1 / c.toScreen) << at;
        EXPECT_FLOAT_EQ(BubblesFooter::PixWideRatio, static_cast<float>(c.w) / static_cast<float>(c.h)) << at;
    }
    // One banner line for each of the four adaptations, with size zero because no bridge exists
    // yet.
    EXPECT_EQ(log.Count("adaptive banner size: 0, 0"), 4) << log.Dump();

    // With a bridge, the base form of its command answers 0 and says so.
    quillon::iap::mInstance = GameObject::Create("iap")->AddComponent<quillon::iap>();
    // Cleared so the counts below belong to the single call that follows.
    log.Clear();
    OrlUI2DParent::AdaptUIPortrait(root);
    EXPECT_EQ(log.Count("null func: do_cmd:getADHeight"), 1) << log.Dump();
    EXPECT_EQ(log.Count("null func: do_cmd:getADWidth"), 1);
    EXPECT_EQ(log.Count("adaptive banner size: 0, 0"), 1);
    // The bridge pointer is static, so it is taken back before later code runs with it.
    quillon::iap::mInstance = nullptr;

    // The portrait case turned on its side: the same proportions give the same cutoff of 419. The
    // 16:9 size after it must bring the value back to 0, not keep the old one.
    engine::Screen::SetSize(2340, 1080);
    OrlUI2DParent::AdaptUILandscape(root);
    EXPECT_EQ(OrlUI2DParent::LANDSCAPE_CUTOFF, 419);
    engine::Screen::SetSize(1920, 1080);
    OrlUI2DParent::AdaptUILandscape(root);
    EXPECT_EQ(OrlUI2DParent::LANDSCAPE_CUTOFF, 0);

    engine::Screen::SetSize(1080, 1920);
    // The result is a whole number, so 480.5 becomes 480. A density of 0 is passed on as 0, with
    // no default put in its place.
    engine::Screen::set_dpi(480.5f);
    EXPECT_EQ(OrlUI2DParent::GetPPI(), 480);
    engine::Screen::set_dpi(0);
    EXPECT_EQ(OrlUI2DParent::GetPPI(), 0);
}

TEST_F(GlueScreenTest, TheFirstStartOpensTheStartFrameAFrameLaterAndBeginsTheAccountStep) {
    Content(kStartFrame);
    GameObject* menu = Menu();
    // These checks run before the first frame, so the canvas, the transform and the camera must be
    // set while the menu is being instantiated.
    EXPECT_EQ(OrlUI2DParent::ParentCanvas.get(), menu);
    EXPECT_EQ(GlueScreen::STrans.get(), menu->transform());
    ASSERT_NE(OrlUI2DParent::UICamera.get(), nullptr);
    EXPECT_EQ(OrlUI2DParent::UICamera->gameObject()->name(), "Eye") << "the first active camera";
    EXPECT_EQ(GlueScreen::glue_conf, GlueScreen::k_acct_app1st);
    // The frame and its event must not exist yet; they belong to the next frame.
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("Backstage.glue"), nullptr);
    EXPECT_TRUE(events.empty());

    Frame();
    quillon::LuaCSFrame* glue = OrlUI2DParent::GetLuaCSFrame("Backstage.glue");
    ASSERT_NE(glue, nullptr);
    EXPECT_EQ(glue->transform()->parent(), menu->transform());
    EXPECT_EQ(glue->GetFrameStrata(), 1);
    EXPECT_EQ(glue->GetComponent<toolkit::Panel>()->depth(), 4);
    EXPECT_FALSE(glue->BACKGROUND());
    EXPECT_EQ(glue->transform()->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"SCENE_ACCOUNT_LOGIN/0"}));
    // Further frames must not raise the event again, so the count stays at one.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(GlueScreenTest, OtherModesAndMissingOrFramelessTemplatesOpenLessOrNothing) {
    // The three flags are separate outcomes: frame means the name is registered with
    // OrlUI2DParent, copy means an object of that name hangs under the menu, and event means the
    // account event was raised.
    struct Case {
        const char* what;
        int mode;
        const char* startFrame;
        bool frame, copy, event;
    };
    // A template without a frame component is still copied under the menu and still lets the event
    // through, but nothing is registered. With no template the event is missing as well.
    const Case cases[] = {
        {"after a language change", GlueScreen::k_l10n_change, kStartFrame, false, false, false},
        {"no start frame template", GlueScreen::k_acct_app1st, nullptr, false, false, false},
        {"a template without a frame", GlueScreen::k_acct_app1st, R"({"name": "Glue"})", false, true, true},
    };
    for (const Case& c : cases) {
        Content(c.startFrame);
        // Set before Menu, because the new screen is expected to take this value over as its
        // glue_conf.
        GlueScreen::glue_conf_s = c.mode;
        GameObject* menu = Menu();
        Frame();
        Frame();
        EXPECT_EQ(GlueScreen::glue_conf, c.mode) << c.what;
        EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("Backstage.glue") != nullptr, c.frame) << c.what;
        EXPECT_EQ(menu->transform()->Find("Backstage.glue") != nullptr, c.copy) << c.what;
        EXPECT_EQ(events.size(), c.event ? 1u : 0u) << c.what;
        events.clear();
        // Undoes the case in full: the menu goes in the next frame, then the catalogue is freed
        // and the template deleted. If the file stayed, the case without a template would find the
        // one from the case before.
        engine::Object::Destroy(menu);
        Frame();
        quillon::AssetBundleManager::Free();
        std::filesystem::remove(resources() / "addons/glue/GlueScreen.prefab");
    }
}

TEST_F(GlueScreenTest, TheAccountStepOnRequestOpensTheFrameButRaisesTheEventOnlyOnFirstStart) {
    Content(kStartFrame);
    // A mode other than the first start, so the explicit call below opens the frame but the event
    // must not be raised.
    GlueScreen::glue_conf_s = GlueScreen::k_0;
    GameObject* menu = Menu();
    menu->GetComponent<GlueScreen>()->GlueScreenToACCOUNT();
    Frame();
    EXPECT_NE(OrlUI2DParent::GetLuaCSFrame("Backstage.glue"), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(GlueScreenTest, AMenuRootWithoutAUiRootKeepsTheMeasuresAndItsDestructionForgetsTheScreen) {
    Content(kStartFrame);
    // Neither 7 rows nor a cutoff of 33 appears among the results of the adaptation test, so an
    // unwanted recalculation would be likely to show.
    BubblesFooter::rows = 7;
    OrlUI2DParent::PORTRAIT_CUTOFF = 33;
    // This root has neither a toolkit::Root to adapt nor a camera, so the measures stay as they
    // are and UICamera stays null. The start frame must open all the same.
    GameObject* menu = Menu(R"({"name": "Menu", "components": [{"type": "Quillon.GlueScreen"}]})");
    EXPECT_EQ(BubblesFooter::rows, 7);
    EXPECT_EQ(OrlUI2DParent::PORTRAIT_CUTOFF, 33);
    EXPECT_EQ(OrlUI2DParent::UICamera.get(), nullptr);
    Frame();
    ASSERT_NE(OrlUI2DParent::GetLuaCSFrame("Backstage.glue"), nullptr);
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("Backstage.glue")->transform()->localPosition(), engine::Vector3(0, 0, 0));

    // Destruction takes effect in the next frame. After it the static canvas, camera and transform
    // must be empty, as must the lists of frames and events, so nothing points into the destroyed
    // menu.
    engine::Object::Destroy(menu);
    Frame();
    EXPECT_EQ(GlueScreen::glue_conf, GlueScreen::k_0);
    EXPECT_EQ(GlueScreen::STrans.get(), nullptr);
    EXPECT_EQ(OrlUI2DParent::ParentCanvas.get(), nullptr);
    EXPECT_EQ(OrlUI2DParent::UICamera.get(), nullptr);
    EXPECT_TRUE(OrlUI2DParent::childsCSFrame().empty());
    EXPECT_TRUE(OrlUI2DParent::eventsCSFrame().empty());
}

}  // namespace
}  // namespace uitest
