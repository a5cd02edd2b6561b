/*
 * Steps a player frame by frame and checks how far an object has turned after each one. Play
 * starts a routine that turns twice a frame and can be parked through YO->GO_wait, while
 * PlayUpdate ends such routines and turns once a frame. Angles are compared in turn steps, so the
 * expected lists count steps since the start. A start and the end of a wait each begin with a
 * single step, which shifts the counts that follow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Routine.h"
#include "script/library/Rotate2DComponent.h"
#include "script/library/YieldObject.h"
#include "script/runtime/HostFixture.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace hosttest {
namespace {

using quillon::LuaToAddonMgr;
using quillon::Rotate2DComponent;

constexpr float kFrame = 1.0f / 60;
// 20 degrees a second spread over 60 frames, a third of a degree.
constexpr double kStep = 20.0 / 60;  // degrees of one turn step at the default speed

// A spinning object on the stepped clock at 60 frames a second, one frame run already so
// that the frame time is set.
class Rotate2DComponentTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        go = engine::GameObject::Create("spinner");
        // CheckArg gives the object its component, and a later call on the same object returns
        // that one again.
        spin = Rotate2DComponent::CheckArg(go);
        player->Step(kFrame);
    }
    double Angle() const { return go->transform()->localEulerAngles().z; }
    // The angle after each of `frames` frames.
    std::vector<double> Frames(int frames) {
        std::vector<double> out;
        for (int i = 0; i < frames; ++i) {
            player->Step(kFrame);
            out.push_back(Angle());
        }
        return out;
    }
    // Expected values are step counts from angle 0. The totals here stay far below 360 degrees, so
    // the Euler angle does not wrap.
    static void ExpectSteps(const std::vector<double>& angles, const std::vector<double>& steps, const char* what) {
        ASSERT_EQ(angles.size(), steps.size()) << what;
        for (size_t i = 0; i < angles.size(); ++i) EXPECT_NEAR(angles[i], steps[i] * kStep, 1e-3) << what << " " << i;
    }

    engine::GameObject* go = nullptr;
    Rotate2DComponent* spin = nullptr;
};

// An engine wait object that a test releases.
class Gate final : public engine::CustomYieldInstruction {
public:
    // Holds the routine for as long as the test leaves `closed` set.
    bool keepWaiting() const override { return closed; }
    bool closed = true;
};

TEST_F(Rotate2DComponentTest, FrameSteppedSpinTurnsOnceThenTwicePerFrame) {
    EXPECT_EQ(Rotate2DComponent::CheckArg(go), spin) << "one per object";
    ExpectSteps(Frames(2), {0, 0}, "idle");
    // Play turns once straight away, giving 1; each frame then adds two: 3, 5, 7.
    Rotate2DComponent::Play(spin);
    EXPECT_NEAR(Angle(), kStep, 1e-3) << "right after Play";
    EXPECT_FALSE(spin->YO_angleUpdate);
    ExpectSteps(Frames(3), {3, 5, 7}, "two steps a frame");

    spin->Stop();
    ExpectSteps(Frames(2), {7, 7}, "stopped: idle");
    spin->Wait(1);
    ExpectSteps(Frames(1), {7}, "a stopped spin ignores a wait");
}

TEST_F(Rotate2DComponentTest, WaitParksTheSpinForItsHostTicks) {
    Rotate2DComponent::Play(spin);
    player->Step(kFrame);
    // Play and one frame have made 3 steps. The wait is set between frames, so the routine takes
    // one more step before it parks, which makes 4. Half a second becomes 500 ticks.
    spin->Wait(0.5f);
    const int32_t end = static_cast<const quillon::YOWaitSeconds&>(*spin->YO->GO_wait).tick;
    EXPECT_EQ(end, LuaToAddonMgr::GetTickCount() + 500);
    // The step after the frame's wait still runs, then nothing until the tick.
    std::vector<double> angles;
    std::vector<int32_t> ticks;
    // 32 frames at 60 a second last about 533 ms, enough to get past the 500 ms wait.
    for (int i = 0; i < 32; ++i) {
        player->Step(kFrame);
        angles.push_back(Angle() / kStep);
        ticks.push_back(LuaToAddonMgr::GetTickCount());
    }
    EXPECT_NEAR(angles[0], 4, 1e-3);
    int resumed = -1;
    // Starts at 1, as frame 0 holds the step before the park. A threshold of half a step keeps
    // rounding from looking like a turn.
    for (int i = 1; i < 32; ++i) {
        if (angles[i] > angles[i - 1] + 0.5) {
            resumed = i;
            break;
        }
    }
    ASSERT_GT(resumed, 0);
    EXPECT_GE(ticks[resumed], end);
    EXPECT_LT(ticks[resumed - 1], end) << "it turns again in the first frame at or past the tick";
    EXPECT_NEAR(angles[resumed], 5, 1e-3) << "once in that frame";
    EXPECT_NEAR(angles[resumed + 1], 7, 1e-3) << "twice from the next";
}

TEST_F(Rotate2DComponentTest, EngineWaitObjectParksTheSpinUntilItLetsGo) {
    Rotate2DComponent::Play(spin);
    auto gate = std::make_shared<Gate>();
    // The test keeps its own pointer to the gate, so it can open it while the routine waits on it.
    spin->YO->GO_wait = gate;
    ExpectSteps(Frames(3), {2, 2, 2}, "the frame's second step, then parked");
    gate->closed = false;
    ExpectSteps(Frames(2), {3, 5}, "once, then twice a frame");
}

TEST_F(Rotate2DComponentTest, PerFrameSpinEndsTheRoutinesAndTwoPlaysRunTwo) {
    const size_t before = player->ActiveRoutineCount();
    Rotate2DComponent::Play(spin);
    // Each Play turns once straight away and starts a routine of its own: 2 steps now, and 2 × 2
    // in the next frame make 6.
    Rotate2DComponent::Play(spin);
    EXPECT_EQ(player->ActiveRoutineCount(), before + 2);
    ExpectSteps(Frames(1), {6}, "two routines: four steps a frame after their first");

    Rotate2DComponent::PlayUpdate(spin);
    EXPECT_TRUE(spin->YO_angleUpdate);
    EXPECT_EQ(player->ActiveRoutineCount(), before);
    ExpectSteps(Frames(2), {7, 8}, "one step a frame");

    // 60 degrees a second is 1 degree a frame, or three default steps, so 8 becomes 11.
    spin->YO_angleSpeed = 60;
    ExpectSteps(Frames(1), {11}, "at the new speed");
}

}  // namespace
}  // namespace hosttest
