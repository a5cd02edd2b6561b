// The one-shot bursts on the sample's templates: how long each handler and its burst live,
// the storm's scale by ice shape, a burst that cannot be spawned, the lightning line, the
// rocket-shot fire, and a handler sent back early taking its burst with it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/IceCubeCrashHandler.h"
#include "puzzle/board/ItemBubbleHandler.h"
#include "puzzle/board/LadybugCrashHandler.h"
#include "puzzle/board/LightningCrashHandler.h"
#include "puzzle/board/WaterBombPangHandler.h"
#include "support/BoardScope.h"
#include "ui/LineBBParticle.h"

namespace {

using namespace quillon;

// Off the origin on both axes, so a burst or line that ignores the handler's position is noticed.
const engine::Vector3 kCell{0.25f, -0.3f, 0};

// The members are public because the lambdas in the case table reach them through a
// BurstHandlersTest reference, which protected access would not allow from the class TEST_F
// derives.
class BurstHandlersTest : public testsupport::BoardScope {
public:
    // Moves the handler to kCell before the caller plays it, since a burst takes its place from
    // the handler. A null handler is recorded as a failure with the log and passed on unchanged.
    template <class H>
    H* Placed(H* handler) {
        EXPECT_NE(handler, nullptr) << log.Dump();
        if (handler) handler->transform()->set_position(kCell);
        return handler;
    }
    engine::GameObject* Parent() { return board->drawBoard.get(); }
    // The object of that name at the top of the scene that is out of the pool.
    static engine::GameObject* Top(std::string_view name) {
        for (engine::GameObject* root : engine::GameObject::SceneRoots()) {
            // An inactive object of the same name is passed over, and the first active match wins.
            if (root->activeSelf() && root->name() == name) return root;
        }
        return nullptr;
    }
};

// Each case plays one burst and checks two returns to the pool: the burst after about 36 frames,
// then the handler at lifeFrames. Both are pinned from either side by a count just before and just
// after the due frame.
TEST_F(BurstHandlersTest, HandlersAndBurstsLiveTheirTimes) {
    struct Case {
        std::string_view handler;
        std::string_view burst;
        std::function<void(BurstHandlersTest&)> play;
        // Frames run at 60 a second, so 84 is 1.4 s and 48 is 0.8 s, counted from the play call.
        // What remains after the burst's 36 frames is the handler's tail, 48 or 12 frames.
        int lifeFrames;
    };
    const Case cases[] = {
        {WaterBombPangHandler::kTemplate, WaterBombPangHandler::kExplosion,
         [](BurstHandlersTest& t) { t.Placed(WaterBombPangHandler::Create(t.Parent()))->Play(); }, 84},
        {WaterBombPangHandler::kTemplate, WaterBombPangHandler::kBloodFill,
         [](BurstHandlersTest& t) { t.Placed(WaterBombPangHandler::Create(t.Parent()))->PlayBloodFill(); }, 84},
        {IceCubeCrashHandler::kTemplate, IceCubeCrashHandler::kExplosion,
         [](BurstHandlersTest& t) { t.Placed(IceCubeCrashHandler::Create(t.Parent()))->Play(); }, 84},
        {IceCubeCrashHandler::kTemplate, IceCubeCrashHandler::kStorm,
         [](BurstHandlersTest& t) { t.Placed(IceCubeCrashHandler::Create(t.Parent()))->PlayStormEffect(1); }, 84},
        {LadybugCrashHandler::kTemplate, LadybugCrashHandler::kExplosion,
         [](BurstHandlersTest& t) { t.Placed(LadybugCrashHandler::Create(t.Parent()))->Play(); }, 48},
        {LightningCrashHandler::kTemplate, LightningCrashHandler::kTrail,
         [](BurstHandlersTest& t) { t.Placed(LightningCrashHandler::Create(t.Parent()))->Play(); }, 48},
    };
    for (const Case& c : cases) {
        // The totals are read afresh for each case because two cases share the water bomb handler
        // and two the ice cube handler.
        const int64_t handlerReturns = Counts(c.handler).recycles;
        const int64_t burstReturns = Counts(c.burst).recycles;
        c.play(*this);
        Frames(35);
        EXPECT_EQ(Counts(c.burst).recycles, burstReturns) << c.burst;
        Frames(2);
        EXPECT_EQ(Counts(c.burst).recycles, burstReturns + 1) << c.burst;
        // 37 frames have passed, so this stops two short of the handler's life: 37 + 45 = 82 for
        // 84, and 37 + 9 = 46 for 48. The four frames that follow step over the due frame.
        Frames(c.lifeFrames - 39);
        EXPECT_EQ(Counts(c.handler).recycles, handlerReturns) << c.burst;
        Frames(4);
        EXPECT_EQ(Counts(c.handler).recycles, handlerReturns + 1) << c.burst;
    }
}

TEST_F(BurstHandlersTest, BurstsStandAtTheHandlerNamedAndScaled) {
    Placed(WaterBombPangHandler::Create(Parent()))->Play();
    engine::GameObject* pang = Top("BubbleExplosion");
    ASSERT_NE(pang, nullptr);
    EXPECT_NEAR((pang->transform()->position() - kCell).magnitude(), 0, 1e-5f);

    struct Case {
        int32_t shape;
        float scale;
    };
    // Shapes 2 and 3 have larger scales of their own; 4 and -1 lie outside the range of the others
    // and come out at plain size.
    for (const Case& c : {Case{0, 1.0f}, Case{2, 1.4f}, Case{3, 1.8f}, Case{4, 1.0f}, Case{-1, 1.0f}}) {
        Placed(IceCubeCrashHandler::Create(Parent()))->PlayStormEffect(c.shape);
        engine::GameObject* storm = Top("StormExplosion");
        ASSERT_NE(storm, nullptr) << c.shape;
        EXPECT_FLOAT_EQ(storm->transform()->localScale().x, c.scale) << c.shape;
        EXPECT_FLOAT_EQ(storm->transform()->localScale().y, c.scale) << c.shape;
        // Lets this storm go back to the pool, which takes about 36 frames, so that Top finds the
        // next one and not this one.
        Frames(40);
    }
    // Three of the five shapes come out at 1 but only two messages are expected, so one of the
    // three has 1 as its own scale.
    EXPECT_EQ(log.Count("no storm scale for shape"), 2) << log.Dump();
}

TEST_F(BurstHandlersTest, AMissingBurstStillReturnsTheHandlerAfterItsTail) {
    // The prefab has to be gone before Play, so that the spawn of the burst fails.
    std::filesystem::remove(resources() / (std::string(LadybugCrashHandler::kExplosion) + ".prefab"));
    Placed(LadybugCrashHandler::Create(Parent()))->Play();
    // Without a burst the wait for its 36 frames falls away and only the tail of 12 is left. The
    // handler is still out after 10 frames and back after 14, not after the usual 48.
    Frames(10);
    EXPECT_EQ(Counts(LadybugCrashHandler::kTemplate).recycles, 0);
    Frames(4);
    EXPECT_EQ(Counts(LadybugCrashHandler::kTemplate).recycles, 1);
}

TEST_F(BurstHandlersTest, TheLightningSpansTheBoardAtTheCellsHeight) {
    Placed(LightningCrashHandler::Create(Parent()))->Play();
    engine::GameObject* trail = Top("LightningTrail");
    ASSERT_NE(trail, nullptr);
    LineBBParticle* line = trail->GetComponent<LineBBParticle>();
    ASSERT_NE(line, nullptr);
    // Only the height and depth come from the handler; its x of 0.25 is not used, and the line
    // runs from -1 to 1.
    EXPECT_EQ(line->mStartPos, (engine::Vector3{-1, kCell.y, kCell.z}));
    EXPECT_EQ(line->mEndPos, (engine::Vector3{1, kCell.y, kCell.z}));
    EXPECT_FLOAT_EQ(line->mInterval, 0.08f);
    // The line renderer and its points are read only after the line has had frames to run.
    Frames(2);
    ASSERT_NE(line->mLineRenderer.get(), nullptr) << log.Dump();
    const auto& points = line->mLineRenderer->positions();
    ASSERT_FALSE(points.empty());
    EXPECT_FLOAT_EQ(points.front().x, -1);
    EXPECT_FLOAT_EQ(points.back().x, 1);
    EXPECT_FLOAT_EQ(points.back().y, kCell.y);
}

TEST_F(BurstHandlersTest, TheRocketFireTurnsRunsAndRestarts) {
    ItemBubbleHandler* fire = ItemBubbleHandler::CreateRocketShock(Parent());
    ASSERT_NE(fire, nullptr) << log.Dump();
    // The direction is given at unit length, so the third argument of the play call is the
    // distance travelled.
    const engine::Vector3 dir = engine::Vector3{1, 1, 0}.normalized();
    fire->PlayRocketShock({0.1f, -0.5f, 0}, dir, 2);
    EXPECT_EQ(fire->gameObject()->name(), "RocketShock");
    // The object's own up axis is turned onto the flight direction, so rotating (0, 1, 0) must
    // give dir back.
    const engine::Vector3 up = fire->transform()->localRotation().Rotate({0, 1, 0});
    EXPECT_NEAR((up - dir).magnitude(), 0, 1e-5f);
    // The move is over within 18 frames, 0.3 s. From (0.1, -0.5) two units along the diagonal end
    // near (1.51, 0.91).
    Frames(18);
    const engine::Vector3 end = engine::Vector3{0.1f, -0.5f, 0} + dir * 2;
    EXPECT_NEAR((fire->transform()->position() - end).magnitude(), 0, 1e-4f);

    // A second play kills the first move and counts its two seconds afresh.
    fire->PlayRocketShock({0, 0, 0}, {-1, 0, 0}, 1);
    // Follows the play to the left at once, with no frame between. Had that first move lived on,
    // it would pull the fire towards (-1, 0, 0) instead of straight down.
    fire->PlayRocketShock({0, 0, 0}, {0, -1, 0}, 1);
    Frames(18);
    EXPECT_NEAR((fire->transform()->position() - engine::Vector3{0, -1, 0}).magnitude(), 0, 1e-4f);
    EXPECT_NEAR((fire->transform()->localRotation().Rotate({0, 1, 0}) - engine::Vector3{0, -1, 0}).magnitude(), 0,
                1e-5f);
    // 2.27 s after the first play, just short of 2 s after the last.
    Frames(100);
    // 118 frames since the last play, against a life of 120; counted from the first play it would
    // have gone back already. Four more frames pass the limit.
    EXPECT_TRUE(fire->gameObject()->activeSelf());
    Frames(4);
    // Three plays lead to a single return, so the earlier countdowns must not fire as well.
    EXPECT_EQ(Counts(ItemBubbleHandler::kRocketShockTemplate).recycles, 1);
}

TEST_F(BurstHandlersTest, AHandlerSentBackEarlyTakesItsBurstAlong) {
    WaterBombPangHandler* pang = Placed(WaterBombPangHandler::Create(Parent()));
    pang->Play();
    // Half of the burst's 36 frames, so it is still out when the handler goes back.
    Frames(18);
    ASSERT_NE(Top("BubbleExplosion"), nullptr);
    PrefabPoolExtensions::GreenRecycle(pang->gameObject());
    EXPECT_EQ(Counts(WaterBombPangHandler::kExplosion).recycles, 1);
    EXPECT_EQ(Top("BubbleExplosion"), nullptr);
    // Runs well past the handler's 84 frames, so a timer left over from the play would show up as
    // a second return.
    Frames(120);
    EXPECT_EQ(Counts(WaterBombPangHandler::kExplosion).recycles, 1);
    EXPECT_EQ(Counts(WaterBombPangHandler::kTemplate).recycles, 1);
}

}  // namespace
