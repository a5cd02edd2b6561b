// The colour bottle's paint splash and the colour mine's trail on the sample's templates:
// the paint, the splashes' runs to both sides and their return, the trail's growing line,
// its head's earlier run cut short, and the times the bursts go back to the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ParticleSystem.h"
#include "puzzle/board/ColorBottleCrashHandler.h"
#include "puzzle/board/ColorMineCrashHandler.h"
#include "puzzle/board/KindViews.h"
#include "support/BoardScope.h"
#include "tween/Tweens.h"
#include "ui/LineBBParticle.h"

namespace {

using namespace quillon;

// Plays a colour bottle or a colour mine's trail on a real board, steps the frame clock and checks
// positions, paint and pool counts at exact frames. The helpers reach the spawned effects through
// the scene roots and their child paths, since Play hands none of them back. A test places the
// effect first, because Play takes its start or target from where the object stands. After that
// only Frames moves anything, at 60 frames to the second, so the frame counts in one test add up.
class SplashAndTrailTest : public testsupport::BoardScope {
public:
    engine::GameObject* Parent() { return board->drawBoard.get(); }
    // The objects out of the pool at the top of the scene named `name`, in scene order.
    static std::vector<engine::GameObject*> Tops(std::string_view name) {
        // Only active roots count, so an object parked inactive in the pool is left out even
        // though its name matches.
        std::vector<engine::GameObject*> found;
        for (engine::GameObject* root : engine::GameObject::SceneRoots()) {
            if (root->activeSelf() && root->name() == name) found.push_back(root);
        }
        return found;
    }
    static engine::Color Paint(engine::GameObject* splash, std::string_view path) {
        // A path without a particle system gives a default Color, so a lookup that fails shows up
        // as a wrong colour in the comparison instead of a crash.
        const auto* ps = KindViews::PartAt<engine::ParticleSystem>(splash, path);
        return ps ? ps->startColor() : engine::Color{};
    }
};

TEST_F(SplashAndTrailTest, APaintSplashRunsBothWaysInTheMatchColourAndIsTakenBackAt2Seconds) {
    ColorBottleCrashHandler* bottle = ColorBottleCrashHandler::Create(Parent());
    ASSERT_NE(bottle, nullptr) << log.Dump();
    // The position has to be set before Play: both splashes start from it, as the distance check
    // below shows while no frame has run yet.
    bottle->transform()->set_position({0.5f, -0.2f, 0});
    bottle->Play(3);
    const std::vector<engine::GameObject*> splashes = Tops("DustColorBottle");
    ASSERT_EQ(splashes.size(), 2u);
    // Colour 3 as bytes scaled to 0..1. Both painted parts, burst and glow, must carry it at full
    // alpha.
    const engine::Color yellow{254 / 255.0f, 166 / 255.0f, 40 / 255.0f, 1};
    for (engine::GameObject* splash : splashes) {
        for (std::string_view path : {ColorBottleCrashHandler::kBurstPath, ColorBottleCrashHandler::kGlowPath}) {
            const engine::Color c = Paint(splash, path);
            EXPECT_NEAR(c.r, yellow.r, 1e-6f);
            EXPECT_NEAR(c.g, yellow.g, 1e-6f);
            EXPECT_NEAR(c.b, yellow.b, 1e-6f);
            EXPECT_FLOAT_EQ(c.a, 1);
        }
        EXPECT_NEAR((splash->transform()->position() - engine::Vector3{0.5f, -0.2f, 0}).magnitude(), 0, 1e-6f);
    }
    // Scene order tells the two apart: the splash that runs left comes first among the roots.
    engine::Transform* left = splashes[0]->transform();
    engine::Transform* right = splashes[1]->transform();
    // At 2 units a second the right one covers the 0.5 to +1 in 0.25 s, the left one its 1.5 in 0.75 s.
    Frames(9);
    // 9 frames are 0.15 s, so 0.3 units are covered: 0.5 + 0.3 on the right, 0.5 - 0.3 on the
    // left.
    EXPECT_NEAR(right->position().x, 0.8f, 1e-4f);
    EXPECT_NEAR(left->position().x, 0.2f, 1e-4f);
    Frames(6);
    EXPECT_NEAR(right->position().x, 1, 1e-4f);
    Frames(30);
    // 45 frames in all, 0.75 s. The right splash has stood at its end since frame 15, and neither
    // is recycled on arrival.
    EXPECT_NEAR(left->position().x, -1, 1e-4f);
    EXPECT_FLOAT_EQ(left->position().y, -0.2f) << "along the bubble's row";
    Frames(74);
    // Frame 119, one short of 2 s. The single frame after it must bring both splashes back, which
    // pins the time to the frame.
    EXPECT_EQ(Counts(ColorBottleCrashHandler::kSplash).recycles, 0);
    Frames(1);
    EXPECT_EQ(Counts(ColorBottleCrashHandler::kSplash).recycles, 2);
    EXPECT_EQ(Counts(ColorBottleCrashHandler::kTemplate).recycles, 1) << "at the end of that frame";
}

TEST_F(SplashAndTrailTest, ASplashStillRunningIsStoppedWhenItGoesBack) {
    // 20 units to go at 2 a second: still running at 2 s.
    ColorBottleCrashHandler* far = ColorBottleCrashHandler::Create(Parent());
    ASSERT_NE(far, nullptr);
    // The left end at -1 is also far off, 18 units or 9 s away, so both splashes are in mid-run
    // when they are taken back.
    far->transform()->set_position({-19, 0, 0});
    far->Play(0);
    Frames(120);
    ASSERT_EQ(Counts(ColorBottleCrashHandler::kSplash).recycles, 2);
    // The count covers every tween, not just those of the splashes, so one left over from either
    // run would show here.
    EXPECT_EQ(tween::Tweens::PlayingCount(), 0) << "no run goes on moving a parked splash";
}

TEST_F(SplashAndTrailTest, APaintOutsideTheColoursLeavesTheSplashAsItIs) {
    ColorBottleCrashHandler* bottle = ColorBottleCrashHandler::Create(Parent());
    ASSERT_NE(bottle, nullptr);
    engine::GameObject* splash = ColorBottleCrashHandler::CreateExplosion(0, nullptr);
    ASSERT_NE(splash, nullptr);
    const engine::Color before = Paint(splash, ColorBottleCrashHandler::kBurstPath);
    // One index above the colours and one below: both are refused with a log line and neither
    // touches the start colour.
    bottle->PaintColor(splash, 7);
    bottle->PaintColor(splash, -1);
    EXPECT_EQ(Paint(splash, ColorBottleCrashHandler::kBurstPath), before);
    EXPECT_EQ(log.Count("no paint of colour"), 2) << log.Dump();
}

TEST_F(SplashAndTrailTest, ATrailGrowsToThePoppingBubbleAndGoesBackWhenItsHeadArrives) {
    ColorMineCrashHandler* trail = ColorMineCrashHandler::Create(Parent());
    ASSERT_NE(trail, nullptr) << log.Dump();
    engine::Transform* head = trail->transform();
    head->SetParent(nullptr);
    const engine::Vector3 bubble{0.3f, 0.1f, 0};
    const engine::Vector3 mine{-0.1f, 0.1f, 0};
    // Play reads the head's place as the far end of the trail, then puts the head at the mine.
    // Setting it after Play would lose the target.
    head->set_position(bubble);
    // An earlier run of the head, still under way, is cut short first.
    tween::Tweens::Move(head, {5, 5, 0}, 10);
    trail->Play(mine, 2);
    const std::vector<engine::GameObject*> lines = Tops("LightningMine");
    ASSERT_EQ(lines.size(), 1u);
    auto* line = lines[0]->GetComponent<LineBBParticle>();
    ASSERT_NE(line, nullptr);
    // The line object sits at the origin while its two ends hold the world points. It begins with
    // no length, both ends at the mine, and the head starts there too.
    EXPECT_EQ(lines[0]->transform()->position(), engine::Vector3::zero());
    EXPECT_EQ(line->mStartPos, mine);
    EXPECT_EQ(line->mEndPos, mine);
    EXPECT_EQ(head->position(), mine);

    Frames(6);
    // The trail runs from x -0.1 to 0.3, 0.4 units in 0.2 s. After 6 frames the end is at -0.1 +
    // 0.2 = 0.1, and the start stays at the mine.
    EXPECT_NEAR((line->mEndPos - engine::Vector3{0.1f, 0.1f, 0}).magnitude(), 0, 1e-4f) << "half way at 0.1 s";
    EXPECT_EQ(line->mStartPos, mine);
    Frames(5);
    EXPECT_EQ(Counts(ColorMineCrashHandler::kLightning).recycles, 0);
    Frames(1);
    EXPECT_EQ(Counts(ColorMineCrashHandler::kLightning).recycles, 1) << "the full length at 0.2 s";
    // The head stops at the bubble. Had its older run towards (5, 5, 0) gone on, it would have
    // been pulled away from there.
    EXPECT_NEAR((head->position() - bubble).magnitude(), 0, 1e-5f);
    Frames(23);
    // Frame 35. The head outlives its line by 0.4 s and goes back on frame 36.
    EXPECT_EQ(Counts(ColorMineCrashHandler::kTemplate).recycles, 0);
    Frames(1);
    EXPECT_EQ(Counts(ColorMineCrashHandler::kTemplate).recycles, 1) << "the burst at 0.6 s";
}

TEST_F(SplashAndTrailTest, ATrailReplayedBeforeItsHeadArrivedHandsItsFirstLineBack) {
    ColorMineCrashHandler* trail = ColorMineCrashHandler::Create(Parent());
    ASSERT_NE(trail, nullptr);
    engine::Transform* head = trail->transform();
    head->SetParent(nullptr);
    head->set_position({1, 0, 0});
    trail->Play({-1, 0, 0}, 2);
    // At the pace of the trail above, 2 units take 1 s, so after 10 frames the first line is still
    // growing.
    Frames(10);
    head->set_position({0, 1, 0});
    trail->Play({0, 0, 0}, 2);
    // No frame has run since the second Play, so the first line is handed back inside that call,
    // before its own arrival could do it.
    EXPECT_EQ(Counts(ColorMineCrashHandler::kLightning).recycles, 1) << "no line is left out";
    EXPECT_EQ(Tops("LightningMine").size(), 1u);
    // One unit takes 0.5 s at that pace, 30 frames. The one more leaves room for rounding, and the
    // second line is then back as well.
    Frames(31);
    EXPECT_EQ(Counts(ColorMineCrashHandler::kLightning).recycles, 2);
}

}  // namespace
