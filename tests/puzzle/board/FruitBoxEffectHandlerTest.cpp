// The fruit-box effect on the sample's template outside a puzzle: the arc and its end, the
// bursts where the box stands at 0.8 s and their returns, the box's own return, the wobble
// of the pack box, and a template without the pack box; on the playing screen, the hop to
// the pack-box counter.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/FruitBoxEffectHandler.h"
#include "support/BoardScope.h"
#include "support/PuzzleScope.h"
#include "tween/Tweens.h"

namespace {

using quillon::FruitBoxEffectHandler;

// Runs FruitBoxEffectHandler from PlayEffect until what it spawned is back in the pools.
// PlayEffect fills the static Vector3PathArray with the start, middle and end of the box's path,
// which the tests read to learn where the box will go; the array is shared, so it has to be read
// before another effect plays. The tests then step frames, 60 to the second, and compare spawn and
// recycle counts with the timeline. Outside a puzzle the end depends on a sideways draw, on the
// playing screen it is the pack-box counter.
class FruitBoxEffectHandlerTest : public testsupport::BoardScope {
protected:
    FruitBoxEffectHandler* Effect(const engine::Vector3& at) {
        FruitBoxEffectHandler* effect = FruitBoxEffectHandler::Create(board->drawBoard.get());
        EXPECT_NE(effect, nullptr) << log.Dump();
        if (effect) effect->transform()->set_position(at);
        return effect;
    }
    // The effect's own sideways draw, read back from its arc.
    static float DrawnSide() {
        const auto& p = FruitBoxEffectHandler::Vector3PathArray;
        // Each step of the draw moves the end 0.12 units sideways, so an end 0.12 left of the
        // start gives -1. Rounding removes the float error. This holds only outside a puzzle,
        // where the end comes from the draw.
        return std::round((p[2].x - p[0].x) / 0.12f);
    }
};

TEST_F(FruitBoxEffectHandlerTest, TheArcRisesAboveItsMidpointAndEndsBelowTheStartOutsideAPuzzle) {
    const engine::Vector3 p0{0.1f, 0.3f, 0};
    bool sawStraight = false;
    // Repeats until the draw is 0, the path without a sideways bend. With three equally likely
    // draws, 30 misses in a row have a chance of (2/3)^30, about 5 in a million.
    for (int i = 0; i < 30 && !sawStraight; ++i) {
        FruitBoxEffectHandler* effect = Effect(p0);
        effect->PlayEffect();
        const auto& p = FruitBoxEffectHandler::Vector3PathArray;
        const float r = DrawnSide();
        ASSERT_TRUE(r == -1 || r == 0 || r == 1) << r;
        EXPECT_NEAR((p[0] - p0).magnitude(), 0, 1e-6f);
        EXPECT_NEAR(p[2].x, p0.x + 0.12f * r, 1e-6f);
        EXPECT_NEAR(p[2].y, p0.y - 0.16f, 1e-6f);
        // For r = 1 and the start (0.1, 0.3) the end is (0.22, 0.14), and the middle point is
        // (0.16 + 0.08, 0.22 + 0.2) = (0.24, 0.42).
        EXPECT_NEAR(p[1].x, (p[0].x + p[2].x) / 2 + 0.08f * r, 1e-6f);
        EXPECT_NEAR(p[1].y, (p[0].y + p[2].y) / 2 + 0.2f, 1e-6f);
        sawStraight = r == 0;
        // Stopped and returned by hand, because no frames run in this loop in which the effect
        // could finish by itself.
        effect->StopEffect();
        quillon::PrefabPoolExtensions::GreenRecycle(effect->gameObject());
    }
    EXPECT_TRUE(sawStraight);
}

TEST_F(FruitBoxEffectHandlerTest, BurstsAppearWhereTheBoxIsAtPointEightAndEverythingReturns) {
    FruitBoxEffectHandler* effect = Effect({0, 0, 0});
    ASSERT_NE(effect->pr2.get(), nullptr);
    effect->PlayEffect();
    const engine::Vector3 end = FruitBoxEffectHandler::Vector3PathArray[2];
    EXPECT_TRUE(tween::Tweens::IsTweening(effect->StringIdForPackBox)) << "the pack box wobbles";
    // Frame 47 is 0.783 s, just short of the bursts at 0.8 s (frame 48); two more frames pass that
    // mark.
    Frames(47);
    EXPECT_EQ(Counts(FruitBoxEffectHandler::kConfetti).spawns, 0);
    Frames(2);
    ASSERT_EQ(Counts(FruitBoxEffectHandler::kConfetti).spawns, 1);
    ASSERT_EQ(Counts(FruitBoxEffectHandler::kGetFruitBox).spawns, 1);
    engine::GameObject* confetti = engine::GameObject::Find("PS_Confetti2DEffect");
    ASSERT_NE(confetti, nullptr);
    EXPECT_NEAR((confetti->transform()->position() - end).magnitude(), 0, 1e-5f);
    EXPECT_NEAR(effect->transform()->localScale().x, 1.2f, 0.02f);

    // Frame 54 is 0.9 s, still inside the wait that runs from the bursts at 0.8 s to 0.92 s.
    Frames(5);
    EXPECT_FLOAT_EQ(effect->pr2->color().a, 1) << "the fade waits 0.12 s";
    Frames(12);
    EXPECT_LT(effect->pr2->color().a, 1);
    EXPECT_EQ(Counts(FruitBoxEffectHandler::kTemplate).recycles, 0);
    // At frame 66 the box was fading but still out; by frame 69, 1.15 s, it is back.
    Frames(3);
    EXPECT_EQ(Counts(FruitBoxEffectHandler::kTemplate).recycles, 1);
    EXPECT_FALSE(tween::Tweens::IsTweening(effect->StringIdForPackBox)) << "the wobble ends with the effect";

    // Frame 170 is about 2 s after the bursts, and frame 290 below about 4 s after them: the
    // confetti stays out twice as long.
    Frames(101);
    EXPECT_EQ(Counts(FruitBoxEffectHandler::kGetFruitBox).recycles, 1);
    EXPECT_EQ(Counts(FruitBoxEffectHandler::kConfetti).recycles, 0);
    Frames(120);
    EXPECT_EQ(Counts(FruitBoxEffectHandler::kConfetti).recycles, 1);
}

TEST_F(FruitBoxEffectHandlerTest, WithoutThePackBoxTheMotionAndBurstsStillRun) {
    const std::string file = "addons/briskos/BareFruitBox";
    std::ofstream(resources() / (file + ".prefab"))
        << R"({"name": "BareFruitBox", "components": [{"type": "Quillon.FruitBoxEffectHandler"}, {"type": "Quillon.PrefabDestroyer"}]})";
    auto* effect = quillon::PrefabPoolExtensions::Spawn<FruitBoxEffectHandler>(nullptr, file, engine::Vector3::zero());
    ASSERT_NE(effect, nullptr) << log.Dump();
    EXPECT_EQ(effect->pr2.get(), nullptr);
    effect->PlayEffect();
    Frames(40);
    EXPECT_EQ(effect->transform()->position(), FruitBoxEffectHandler::Vector3PathArray[2]);
    Frames(10);
    EXPECT_EQ(Counts(FruitBoxEffectHandler::kConfetti).spawns, 1);
    // Frame 62 is earlier than the full template's return, which had not come by frame 66: with no
    // pack box to fade, the effect ends sooner.
    Frames(12);
    EXPECT_EQ(Counts(file).recycles, 1);
}

class FruitBoxOnThePlayingScreenTest : public testsupport::PuzzleScope {};

TEST_F(FruitBoxOnThePlayingScreenTest, TheBoxHopsToThePackBoxCounterAndBurstsThere) {
    ASSERT_NE(quillon::CrossBoard::PC(), nullptr);
    engine::GameObject* counter = puzzle->kPackboxPosition.get();
    ASSERT_NE(counter, nullptr);
    FruitBoxEffectHandler* effect = FruitBoxEffectHandler::Create(puzzle->kEffectBoard.get());
    ASSERT_NE(effect, nullptr) << log.Dump();
    const engine::Vector3 start{0.1f, -0.3f, 0};
    effect->transform()->set_position(start);
    effect->PlayEffect();
    const engine::Vector3 at = counter->transform()->position();
    const auto& p = FruitBoxEffectHandler::Vector3PathArray;
    // The end is the counter itself, with no sideways draw added.
    EXPECT_NEAR((p[2] - at).magnitude(), 0, 1e-6f);
    EXPECT_NEAR(p[1].y, (start.y + at.y) / 2 + 0.2f, 1e-5f);
    Frames(49);
    engine::GameObject* confetti = engine::GameObject::Find("PS_Confetti2DEffect");
    ASSERT_NE(confetti, nullptr);
    EXPECT_NEAR((confetti->transform()->position() - at).magnitude(), 0, 1e-4f);
    engine::GameObject* box = engine::GameObject::Find("PS_GetFruitBox");
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR((box->transform()->position() - at).magnitude(), 0, 1e-4f);
}

}  // namespace
