// The idle motions: the pudding wobble, the breathing scale and the floating, stepped at
// 60 frames a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "tween/TweenFixture.h"
#include "tween/Tweens.h"
#include "ui/AnimatePudding.h"
#include "ui/AnimateScaleUpDown.h"
#include "ui/AnimateUpDown.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using quillon::AnimatePudding;
using quillon::AnimateScaleUpDown;
using quillon::AnimateUpDown;
using tween::Tweens;

// Extremes are read once a frame, so a sample may miss the exact peak of a curve by a little; this
// tolerance covers that.
constexpr float kEps = 1e-3f;

// Fixture with one object, `go`, at its default transform. The random generator is seeded with 7
// before a test adds an animation, so random waits repeat from run to run.
class IdleMotionTest : public testsupport::TweenFixture {
protected:
    void SetUp() override {
        TweenFixture::SetUp();
        engine::Random::InitState(7);
        go = GameObject::Create("item");
    }
    Vector3 Scale() const { return go->transform()->localScale(); }
    Vector3 Position() const { return go->transform()->localPosition(); }

    GameObject* go = nullptr;
};

TEST_F(IdleMotionTest, PuddingWobblesToAbsoluteTargets) {
    go->transform()->set_localScale({2, 2, 2});
    AnimatePudding::Do(go);
    // The bounds start outside the range the wobble covers, so the first frame replaces them.
    float minX = 9, maxX = 0, minY = 9, maxY = 0;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        Frames(1);
        minX = std::min(minX, Scale().x);
        maxX = std::max(maxX, Scale().x);
        minY = std::min(minY, Scale().y);
        maxY = std::max(maxY, Scale().y);
    }
    // The rest scale of 2 tells absolute targets from relative ones: were 0.97 a factor of the
    // rest scale, the lowest y would be 1.94, not 0.97.
    EXPECT_NEAR(minX, 1.02f, kEps);
    EXPECT_NEAR(maxX, 2, kEps);
    EXPECT_NEAR(minY, 0.97f, kEps);
    EXPECT_NEAR(maxY, 2, kEps);
    EXPECT_EQ(Scale().z, 2);

    // Stopped, it is back at its rest scale with nothing left running on it.
    go->GetComponent<AnimatePudding>()->StopAnimation();
    EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));
    // Half a second is long enough for a tween that survived the stop to move the scale visibly.
    Frames(30);
    EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));
    EXPECT_FALSE(Tweens::IsTweening(go->transform()));
}

TEST_F(IdleMotionTest, PuddingPlayedOnceSettlesToItsRestScale) {
    // The component is added by hand rather than through Do, so that both flags are set before
    // StartAnimation reads them.
    AnimatePudding* pudding = go->AddComponent<AnimatePudding>();
    pudding->playOnce = true;
    pudding->playNotRandom = true;
    pudding->StartAnimation();
    // y squashes for 0.6 s after the fixed 0.12 s wait, then the whole scale settles
    // back over 0.6 s.
    int yMinima = 0;
    float previousY = 1, previousStep = 0;
    // The sequence lasts 0.12 + 0.6 + 0.6 = 1.32 s. 78 frames end at 1.3 s, just before it is
    // over, and the two further frames below reach 1.33 s.
    for (int frame = 0; frame < 78; ++frame) {
        Frames(1);
        const float step = Scale().y - previousY;
        // A minimum is a falling step followed by one that does not fall. The still frames of the
        // wait give steps of 0 after 0 and so are not counted.
        if (previousStep < 0 && step >= 0) ++yMinima;
        previousStep = step;
        previousY = Scale().y;
        // Frame index 43 is the 44th step, at 44 / 60 = 0.733 s, the first sample after the squash
        // ends at 0.72 s.
        if (frame == 43) {
            EXPECT_NEAR(Scale().y, 0.97f, kEps) << "squashed at 0.73 s";
        }
    }
    EXPECT_EQ(yMinima, 1);
    EXPECT_TRUE(Tweens::IsTweening(go->transform())) << "still settling at 1.3 s";
    Frames(2);
    EXPECT_EQ(Scale(), Vector3::one());
    EXPECT_FALSE(Tweens::IsTweening(go->transform()));
}

// The runs of frames in which the object rests at `rest` for longer than 0.1 s, as
// {start, length} in seconds.
std::vector<std::pair<float, float>> Pauses(const std::vector<float>& ys, float rest) {
    std::vector<std::pair<float, float>> runs;
    int start = -1;
    // The loop runs one index past the end, where `resting` is false, so a pause still open at the
    // last sample is closed and recorded too. The bounds check comes first to keep that extra
    // index from reading `ys`.
    for (int i = 0; i <= static_cast<int>(ys.size()); ++i) {
        const bool resting = i < static_cast<int>(ys.size()) && std::fabs(ys[i] - rest) < 1e-4f;
        if (resting && start < 0) start = i;
        if (!resting && start >= 0) {
            // Seven frames or more count as a pause. Shorter runs are dropped, such as the moment
            // between two hops when the object touches its rest height.
            if (i - start > 6) runs.push_back({start / 60.0f, (i - start) / 60.0f});
            start = -1;
        }
    }
    return runs;
}

TEST_F(IdleMotionTest, FloatingHopsAndPausesWithTheDefaults) {
    go->transform()->set_localPosition({5, 10, 0});
    go->AddComponent<AnimateUpDown>();
    std::vector<float> ys;
    float top = 0;
    // Six seconds hold the first two pauses in full: 0.84 + 1 + 1.68 + 1 = 4.52 s.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        Frames(1);
        ys.push_back(Position().y);
        top = std::max(top, Position().y);
    }
    EXPECT_NEAR(top, 12, kEps);
    // One hop of 0.84 s, a pause of 1 s, two hops, a pause of 1 s.
    const auto pauses = Pauses(ys, 10);
    ASSERT_GE(pauses.size(), 2u);
    const float frame = 1.0f / 60;
    EXPECT_NEAR(pauses[0].first, 0.84f, 1.5f * frame);
    EXPECT_NEAR(pauses[0].second, 1.0f, 2.5f * frame);
    // The second pause starts at 3.52 s. The tolerance is wider than for the first because
    // rounding to whole frames adds up over several tweens.
    EXPECT_NEAR(pauses[1].first, 0.84f + 1.0f + 2 * 0.84f, 2.5f * frame);
    EXPECT_NEAR(pauses[1].second, 1.0f, 2.5f * frame);
}

TEST_F(IdleMotionTest, FloatingCreatedAgainRestsWhereItIsAndStopsThere) {
    go->transform()->set_localPosition({0, 10, 0});
    AnimateUpDown* floating = AnimateUpDown::Create(go, 0.8f, 0, {0, 8, 0});
    ASSERT_NE(floating, nullptr);
    Frames(24);  // 0.4 s: half way up
    const float raised = Position().y;
    EXPECT_GT(raised, 12);
    EXPECT_LT(raised, 18);
    // The second Create comes in mid-hop. It reuses the component and takes the current height as
    // the new rest, not the original 10.
    EXPECT_EQ(AnimateUpDown::Create(go, 0.8f, 0, {0, 8, 0}), floating) << "one component";
    EXPECT_FLOAT_EQ(floating->orgPosition.y, raised);
    // 48 frames are 0.8 s, one whole rise, so the object is sampled at its highest point.
    Frames(48);
    EXPECT_NEAR(Position().y, raised + 8, kEps) << "the top of a hop from the new rest";
    AnimateUpDown::Stop(go);
    EXPECT_FLOAT_EQ(Position().y, raised);
    Frames(10);
    EXPECT_FLOAT_EQ(Position().y, raised);

    GameObject* plain = GameObject::Create("plain");
    plain->transform()->set_localPosition({1, 2, 3});
    // Stopping an object without the component, or null, has to do nothing; in particular it must
    // not add a component or move the object.
    AnimateUpDown::Stop(plain);
    AnimateUpDown::Stop(nullptr);
    EXPECT_EQ(plain->GetComponent<AnimateUpDown>(), nullptr);
    EXPECT_EQ(plain->transform()->localPosition(), (Vector3{1, 2, 3}));
}

TEST_F(IdleMotionTest, DisabledBreathingStaysEnlargedUntilEnabled) {
    AnimateScaleUpDown* breath = go->AddComponent<AnimateScaleUpDown>();
    Frames(20);  // 0.33 s into the first breath
    const Vector3 enlarged = Scale();
    EXPECT_GT(enlarged.y, 1.05f);
    breath->set_enabled(false);
    // One second is longer than a whole breath, so a tween still running would have changed the
    // scale.
    Frames(60);
    EXPECT_EQ(Scale(), enlarged);
    EXPECT_FALSE(Tweens::IsTweening(go->transform()));
    breath->set_enabled(true);
    // No frame runs between enabling and this check, so the rest scale has to be restored inside
    // set_enabled itself.
    EXPECT_EQ(Scale(), Vector3::one()) << "the rest scale comes back first";
    float top = 0, lowAtEnd = 9;
    for (int frame = 0; frame < 62; ++frame) {
        Frames(1);
        top = std::max(top, Scale().y);
        // Indices 54 to 61 cover about 0.92 to 1.03 s, a window around the end of the breath at
        // 0.96 s in which the scale must touch 1.
        if (frame >= 54) lowAtEnd = std::min(lowAtEnd, Scale().y);
    }
    EXPECT_NEAR(top, 1.1f, kEps);
    EXPECT_NEAR(lowAtEnd, 1, kEps) << "one breath takes 0.96 s";
}

}  // namespace
