// The scene-object row GO_TweenUICoinRoutee on the board world's pools and the sample's
// icons, called from a started script host: the icon and its shrink, the trail's return,
// duration or speed by the optional slots, two flights of one frame, a bad shape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "puzzle/board/CoinRouteeHandler.h"
#include "script/runtime/HostFixture.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/BoardScope.h"
#include "support/LuaRun.h"

namespace {

using quillon::CoinRouteeHandler;
using ::testing::HasSubstr;

// Joins the board world, which supplies the pools and their counters, to a script host, with the
// board's draw layer as the Lua global "layer" that the flights are called on.
class LuaToGameObjectCoinRouteeTest : public testsupport::BoardScope {
protected:
    // The scripts are written to disk and the app component is made before Init starts the host;
    // the Lua state is fetched after it.
    void SetUp() override {
        BoardScope::SetUp();
        for (const auto& [name, text] : hosttest::DefaultScripts()) Write(name, text);
        app = engine::GameObject::Create("GameApp")->AddComponent<quillon::GameApp>();
        app->gamePlay = quillon::GameChoose::Develop;
        quillon::LuaToAddonMgr::Init();
        app->gamePlay = quillon::GameChoose::Browse;
        L = quillon::LuaToAddonMgr::m_L;
        ASSERT_NE(L, nullptr);
        quillon::LuaToAddonMgr::PushObject(board->drawBoard.get());
        lua_setglobal(L, "layer");
    }
    void TearDown() override {
        // TearDown also runs when SetUp has failed, so the state may still be null. A stack that
        // isn't empty means that some call left values behind.
        if (L) {
            EXPECT_EQ(lua_gettop(L), 0);
        }
        quillon::GameAppLoad::Reset();
        BoardScope::TearDown();
        quillon::LuaToAddonMgr::Reset();
    }
    void Write(const std::string& name, const std::string& text) {
        // An output stream doesn't create missing folders, so a script in a subfolder needs them
        // made first. Binary mode keeps line ends as given.
        std::filesystem::create_directories((resources() / name).parent_path());
        std::ofstream(resources() / name, std::ios::binary) << text;
    }
    std::string Run(const std::string& code) { return testsupport::RunLua(L, code); }
    // The first active instance of a template name under `parent`.
    static engine::GameObject* Icon(engine::GameObject* parent, std::string_view name) {
        for (engine::Transform* c : parent->transform()->children()) {
            // Switched-off children are passed over, so a later flight of the same shape doesn't
            // find an icon that has been put away.
            if (c->gameObject()->activeSelf() && c->gameObject()->name() == name) return c->gameObject();
        }
        return nullptr;
    }

    quillon::GameApp* app = nullptr;
    lua_State* L = nullptr;
};

TEST_F(LuaToGameObjectCoinRouteeTest, TheGoldIconFliesShrinksAndGoesBackWithItsTrail) {
    ASSERT_EQ(Run("layer:GO_TweenUICoinRoutee(0, Vector3(0, -0.4, 0), Vector3(0.4, 0.4, 0))"), "");
    engine::GameObject* icon = Icon(board->drawBoard.get(), "BubbleGold");
    ASSERT_NE(icon, nullptr) << log.Dump();
    EXPECT_EQ(Counts(CoinRouteeHandler::kStarFlow).spawns, 1);
    // 0.8 s is 48 frames, and one more makes sure of the arrival. The scale is still near one
    // here, so the shrink follows the flight.
    Frames(49);
    EXPECT_NEAR(icon->transform()->position().x, 0.4f, 1e-4f) << "0.8 s of flight";
    EXPECT_GT(icon->transform()->localScale().x, 0.9f);
    Frames(11);
    EXPECT_NEAR(icon->transform()->localScale().x, 0.02f, 1e-4f);
    EXPECT_EQ(Counts(CoinRouteeHandler::kGoldShape).recycles, 1);
    // This brings the total to 287 frames. The trail goes back about 4 s after the arrival: 0.8 +
    // 4 = 4.8 s, or 288 frames, which lies between this check and the one four frames later.
    Frames(4 * 60 - 13);
    EXPECT_EQ(Counts(CoinRouteeHandler::kStarFlow).recycles, 0);
    Frames(4);
    EXPECT_EQ(Counts(CoinRouteeHandler::kStarFlow).recycles, 1);
}

TEST_F(LuaToGameObjectCoinRouteeTest, TheOptionalSlotsGiveDurationOrSpeed) {
    struct Case {
        const char* args;
        int arrivalFrames;  // a path of 1.2 units
    };
    // With true the number is a speed: 1.2 / 3 = 0.4 s is 24 frames, and at 0.8 it is 1.5 s or 90
    // frames. Otherwise the number is the duration itself, whatever the length of the path.
    const Case cases[] = {
        {"3, true", 24},  // speed 3: 0.4 s
        {"true", 90},     // speed 0.8: 1.5 s
        {"0.5", 30},      // 0.5 s
        {"0.5, false", 30},
        {"", 48},         // 0.8 s
    };
    for (const Case& c : cases) {
        const std::string call = std::string("layer:GO_TweenUICoinRoutee(2, Vector3(0, -0.6, 0), Vector3(0, 0.6, 0)") +
                                 (*c.args ? ", " : "") + c.args + ")";
        ASSERT_EQ(Run(call), "") << call;
        engine::GameObject* icon = Icon(board->drawBoard.get(), "BombShape");
        ASSERT_NE(icon, nullptr) << call;
        // Two frames early the icon must still be short of the end, and one frame late it must be
        // there, which pins the arrival to a narrow window.
        Frames(c.arrivalFrames - 2);
        EXPECT_LT(icon->transform()->position().y, 0.59f) << call;
        Frames(3);
        EXPECT_NEAR(icon->transform()->position().y, 0.6f, 1e-4f) << call;
        // Gives the icon time to shrink and leave before the next case looks for the same name.
        Frames(20);
    }
}

TEST_F(LuaToGameObjectCoinRouteeTest, FlightsOfOneFrameKeepTheirPathsAndABadShapeIsAnError) {
    // Both calls run in one script with no frame between them, in opposite directions. If the
    // flights shared one path, the first icon would end at the second's target.
    ASSERT_EQ(Run("layer:GO_TweenUICoinRoutee(1, Vector3(-0.5, 0, 0), Vector3(-0.5, 1, 0)) "
                  "layer:GO_TweenUICoinRoutee(3, Vector3(0.5, 0, 0), Vector3(0.5, -1, 0))"),
              "");
    engine::GameObject* rocket = Icon(board->drawBoard.get(), "RocketShape");
    engine::GameObject* rainbow = Icon(board->drawBoard.get(), "RainbowShape");
    ASSERT_NE(rocket, nullptr);
    ASSERT_NE(rainbow, nullptr);
    Frames(49);
    EXPECT_NEAR((rocket->transform()->position() - engine::Vector3{-0.5f, 1, 0}).magnitude(), 0, 1e-4f);
    EXPECT_NEAR((rainbow->transform()->position() - engine::Vector3{0.5f, -1, 0}).magnitude(), 0, 1e-4f);

    // Counting on shape 0 shows that an unknown number isn't quietly replaced by the first shape.
    const int64_t spawned = Counts(CoinRouteeHandler::ShapeUri[0]).spawns;
    EXPECT_THAT(Run("layer:GO_TweenUICoinRoutee(5, Vector3(0, 0, 0), Vector3(1, 0, 0))"),
                HasSubstr("GO_TweenUICoinRoutee: no icon of shape 5"));
    EXPECT_EQ(Counts(CoinRouteeHandler::ShapeUri[0]).spawns, spawned);
    EXPECT_FALSE(log.Has("[CoinRouteeHandler] no icon")) << "refused before the handler is asked";
}

}  // namespace
