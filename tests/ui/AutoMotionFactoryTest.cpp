// Curve, circle and Bezier motions run by a plain behaviour on the stepped clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Behaviour.h"
#include "engine/Time.h"
#include "support/BoardScope.h"
#include "ui/AutoMotionFactory.h"

namespace {

using quillon::AutoMotionFactory;

// Tangents of 1 at both keys make the curve equal its input, so progress is the plain share of
// time gone.
const engine::AnimationCurve kLinear({{0, 0, 1, 1}, {1, 1, 1, 1}});

class AutoMotionFactoryTest : public testsupport::BoardScope {
protected:
    void SetUp() override {
        BoardScope::SetUp();
        host = engine::GameObject::Create("MotionHost")->AddComponent<engine::Behaviour>();
    }
    // The time scale is global and one test sets it to 0, so it goes back to 1 before the base
    // class tears down.
    void TearDown() override {
        engine::Time::setTimeScale(1);
        BoardScope::TearDown();
    }
    engine::Transform* Mover(const engine::Vector3& at) {
        engine::Transform* t = engine::GameObject::Create("Mover")->transform();
        t->set_position(at);
        return t;
    }
    // The name lets Running ask after this one motion; the circle test starts its two without it,
    // since they run side by side.
    void Run(engine::Routine routine) { host->StartCoroutine("Motion", std::move(routine)); }
    bool Running() const { return host->IsCoroutineRunning("Motion"); }

    engine::Behaviour* host = nullptr;
};

TEST_F(AutoMotionFactoryTest, NoDurationPutsTheObjectAtTheEndAtOnce) {
    engine::Transform* t = Mover({1, 1, 0});
    // No frame is stepped after this, so the end position has to be set in the part of the routine
    // that runs inside StartCoroutine.
    Run(AutoMotionFactory::CurveToGlobal(t, {0, 5, 0}, {2, -1, 0}, 0, kLinear));
    EXPECT_EQ(t->position(), (engine::Vector3{2, -1, 0}));
    EXPECT_FALSE(Running());
}

TEST_F(AutoMotionFactoryTest, CirclesOfBothSignsMirrorAboutTheStart) {
    const engine::Vector3 p0{0.3f, -0.2f, 0.5f};
    const float r = 0.4f;
    engine::Transform* right = Mover(p0);
    engine::Transform* left = Mover(p0);
    host->StartCoroutine(AutoMotionFactory::Circle2DToGlobal(right, r, 1, 1, kLinear, false, 0));
    host->StartCoroutine(AutoMotionFactory::Circle2DToGlobal(left, r, 1, -1, kLinear, false, 0));
    for (int frame = 1; frame <= 60; ++frame) {
        Frames(1);
        const engine::Vector3 a = right->position(), b = left->position();
        ASSERT_NEAR(a.x - p0.x, p0.x - b.x, 1e-5f) << frame;
        ASSERT_NEAR(a.y, b.y, 1e-5f) << frame;
        ASSERT_FLOAT_EQ(a.z, p0.z);
        if (frame == 5) {
            EXPECT_GT(a.x, p0.x) << "sign 1 sets off towards +x";
        }
        // Half way round (the first step counted the frame it started in).
        if (frame == 29) {
            // The centre lies r above the start, so the top of the circle is at -0.2 + 2 × 0.4 =
            // 0.6.
            EXPECT_NEAR(a.y, p0.y + 2 * r, 1e-5f);
        }
    }
    Frames(2);
    EXPECT_EQ(right->position(), p0);
    EXPECT_EQ(left->position(), p0);
}

TEST_F(AutoMotionFactoryTest, AnOvershootingEaseOvershootsAndEndsExactly) {
    // The curve peaks at 1.3 after 0.7 of the time. Progress 1.3 puts x near 1.31 on the Bezier
    // below, so the check against 1.05 would fail if progress were clamped to 1.
    const engine::AnimationCurve overshoot({{0, 0, 0, 0}, {0.7f, 1.3f, 0, 0}, {1, 1, 0, 0}});
    engine::Transform* t = Mover({0, 0, 0});
    const engine::Vector3 p3{1, 0, 0};
    Run(AutoMotionFactory::Bezier4Global(t, {0.33f, 0, 0}, {0.66f, 0, 0}, p3, 0.5f, overshoot));
    float furthest = 0;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        furthest = std::max(furthest, t->position().x);
    }
    EXPECT_GT(furthest, 1.05f);
    EXPECT_EQ(t->position(), p3);
    EXPECT_FALSE(Running());
}

TEST_F(AutoMotionFactoryTest, ADestroyedSourceEndsTheMotionQuietly) {
    engine::Transform* t = Mover({0, 0, 0});
    Run(AutoMotionFactory::CurveToGlobal(t, {0, 1, 0}, {1, 0, 0}, 1, kLinear));
    Frames(10);
    // The object goes after 10 of about 60 frames, and the routine has to notice this and end by
    // itself.
    engine::Object::Destroy(t->gameObject());
    Frames(2);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(log.Has("Error")) << log.Dump();
}

TEST_F(AutoMotionFactoryTest, MotionsRunOnUnscaledTime) {
    engine::Time::setTimeScale(0);
    engine::Transform* t = Mover({0, 0, 0});
    Run(AutoMotionFactory::CurveToGlobal(t, {0.5f, 0, 0}, {1, 0, 0}, 0.5f, kLinear));
    // With game time stopped, 10 frames of 1/60 s still cover a third of the 0.5 s, and the next
    // 25 pass the end at frame 30.
    Frames(10);
    EXPECT_GT(t->position().x, 0.2f);
    Frames(25);
    EXPECT_EQ(t->position(), (engine::Vector3{1, 0, 0}));
}

TEST_F(AutoMotionFactoryTest, FacingFollowsTheLastMoveAndTheOffsetOnAStillFrame) {
    engine::Transform* still = Mover({0, 0, 0});
    // Four equal points give the motion no direction, so the angle is the offset alone: -90, read
    // back as 270.
    Run(AutoMotionFactory::Bezier4Global(still, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, kLinear, true, -90));
    Frames(3);
    EXPECT_NEAR(still->rotation().eulerAngles().z, 270, 1e-3f);

    engine::Transform* up = Mover({0, 0, 0});
    host->StartCoroutine(
        AutoMotionFactory::Bezier4Global(up, {0, 0.3f, 0}, {0, 0.6f, 0}, {0, 1, 0}, 1, kLinear, true, -90));
    Frames(3);
    // Moving straight up with an offset of -90 degrees: no turn.
    const float z = up->rotation().eulerAngles().z;
    // A turn just below zero reads as nearly 360, so the distance to the nearer of 0 and 360 is
    // compared.
    EXPECT_NEAR(std::min(z, 360 - z), 0, 1e-3f);
}

}  // namespace
