/*
 * Runs Lua snippets that call the animation rows of scene objects, then steps a player clock by
 * hand and checks what the native side did. Each test makes objects that are also Lua globals,
 * calls rows on them by name, moves time on with counted frames, and reads positions, scales,
 * alphas, tween state or component fields. Tweens live in one static library shared by the
 * process, so they are reset after each test. Moves, fades and pops are looked up under different
 * targets (the transform, the scene object and an object key), which decides what a kill reaches.
 * Error cases go through the Lua function E, so a failing row comes back as text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/library/LuaToGameObject.h"
#include "script/library/Rotate2DComponent.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/ScriptCases.h"
#include "support/LogCapture.h"
#include "toolkit/Panel.h"
#include "toolkit/ScaleTween.h"
#include "tween/Eases.h"
#include "tween/Tweens.h"
#include "ui/AnimatePudding.h"
#include "ui/AnimateUpDown.h"
#include "ui/FlowTexture.h"
#include "ui/WidgetTweenExtension.h"

namespace hosttest {
namespace {

using engine::GameObject;
using engine::Vector3;
using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;
using quillon::LuaToGameObject;
using quillon::Rotate2DComponent;
using quillon::WidgetTweenExtension;
using ::testing::HasSubstr;

// Durations turn into step counts at 60 a second. Many checks step one frame more than the
// duration needs, such as 61 for 1 s, so they don't hang on whether sixty float additions of 1/60
// reach exactly 1.
constexpr float kFrame = 1.0f / 60;

// A started host on the stepped clock (the root object set the tween library up), with
// the three unregistered rows reachable as T.Swing, T.AnimSprite and T.FlowLight, and
// E(code): the error text of running code, or "ok".
class LuaToGameObjectAnimationTest : public ScriptCaseTest {
protected:
    // The base set-up has to come first, because Run and the registration work on the host it
    // starts. The inner block ends the life of the module object before the first script runs.
    void SetUp() override {
        ScriptCaseTest::SetUp();
        {
            LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("T");
            LuaRgsHelper::FunctionX("Swing", LuaToGameObject::GO_TweenUISwing);
            LuaRgsHelper::FunctionX("AnimSprite", LuaToGameObject::GO_TweenUIAnimSprite);
            LuaRgsHelper::FunctionX("FlowLight", LuaToGameObject::GO_TweenUIFlowLight);
        }
        // When the code doesn't compile, loadstring gives nil and pcall then fails on calling nil,
        // so a syntax error also comes back as something other than "ok", though without the
        // parser's own message.
        ASSERT_EQ(Run("function E(code) local ok, e = pcall(loadstring(code)) return ok and 'ok' or e end"), "");
    }
    // Tweens are dropped first, while the host and the objects they animate have not yet been
    // taken down by the base class.
    void TearDown() override {
        tween::Tweens::Reset();
        ScriptCaseTest::TearDown();
    }

    // The object's name doubles as its Lua global, so it must be a valid Lua identifier, and a
    // second call with the same name rebinds the global to the newer object. lua_setglobal pops
    // the pushed value, which leaves the stack as it was.
    GameObject* Make(const char* name, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        LuaToAddonMgr::PushObject(go);
        lua_setglobal(L, name);
        return go;
    }
    // Time moves nowhere else but in Step, so anything checked between a Run and the next Frames
    // is the immediate effect of the call.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) player->Step(kFrame);
    }
    static Vector3 At(const GameObject* go) { return go->transform()->localPosition(); }

    testsupport::LogCapture log;
};

// The tolerance applies to each axis by itself, not to the distance between the points.
void ExpectAt(const Vector3& actual, const Vector3& expected, const char* what, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---- Moves ----

TEST_F(LuaToGameObjectAnimationTest, AMoveStopsWhereItIsForTheNextAndEndsOnWholeNumbers) {
    GameObject* go = Make("obj");
    ASSERT_EQ(Run("obj:GO_TweenPosition(Vector3(600, 0, 0), 1)"), "");
    // With 600 units in 60 frames, one frame is worth 10 units: 31 frames give 310 if the first
    // step counts and 300 if it merely starts the tween. The tolerance of 10 takes either.
    Frames(31);
    const float halfway = At(go).x;
    EXPECT_NEAR(halfway, 300, 10);
    EXPECT_EQ(halfway, std::round(halfway)) << "snapped";
    ASSERT_EQ(Run("obj:GO_TweenPosition(Vector3(10.4, 20.6, 0), 1)"), "");
    Frames(1);
    // From a halfway of 300 the first frame should lead to 300 + (10.4 - 300) / 60, about 295.2.
    // Had the first move still been running, x would have gone up towards 310 instead.
    EXPECT_NEAR(At(go).x, halfway + (10.4f - halfway) / 60, 1) << "the first move stopped, the second starts there";
    Frames(60);
    // 10.4 goes down to 10 and 20.6 goes up to 21, so the end is rounded to the nearest whole
    // number on each axis rather than cut off.
    EXPECT_EQ(At(go), (Vector3{10, 21, 0}));
    EXPECT_FALSE(tween::Tweens::IsTweening(go->transform())) << "auto-killed";

    // Speed-based: 200 units a second.
    go->transform()->set_localPosition({0, 0, 0});
    // The fifth argument turns the 200 from seconds into units per second: 400 units take 2 s, so
    // 60 frames cover half the way.
    ASSERT_EQ(Run("obj:GO_TweenPosition(Vector3(400, 0, 0), 200, 'Linear', true)"), "");
    Frames(60);
    EXPECT_NEAR(At(go).x, 200, 1);
    Frames(60);
    EXPECT_EQ(At(go).x, 400);
    // A flag that is no boolean is no flag: the number is a duration of 2 s.
    go->transform()->set_localPosition({0, 0, 0});
    // If the 1 were taken as true, the speed would be 2 units a second and x would be near 2 after
    // 60 frames; 200 shows that the 2 was read as seconds.
    ASSERT_EQ(Run("obj:GO_TweenPosition(Vector3(400, 0, 0), 2, 'Linear', 1)"), "");
    Frames(60);
    EXPECT_NEAR(At(go).x, 200, 1);
}

TEST_F(LuaToGameObjectAnimationTest, EasesAreNamesInAnyCaseOrNumbersAndAnythingElseIsAnErrorAfterTheKill) {
    // The same ease as a name in two spellings, as a number and as numeric text.
    const char* forms[] = {"'InOutBack'", "'inoutback'", "28", "'28'"};
    std::vector<GameObject*> movers;
    for (size_t i = 0; i < std::size(forms); ++i) {
        const std::string name = "m" + std::to_string(i);
        movers.push_back(Make(name.c_str()));
        ASSERT_EQ(Run(name + ":GO_TweenPosition(Vector3(1000, 0, 0), 1, " + forms[i] + ")"), "") << forms[i];
    }
    GameObject* linear = Make("linear");
    ASSERT_EQ(Run("linear:GO_TweenPosition(Vector3(1000, 0, 0), 1)"), "");
    bool differs = false;
    for (int f = 0; f < 62; ++f) {
        player->Step(kFrame);
        // Exact float equality is meant here: the movers start together and take the same steps,
        // so the same ease must give the same bits in every frame.
        for (GameObject* m : movers) EXPECT_EQ(At(m).x, At(movers[0]).x) << "frame " << f;
        differs = differs || At(linear).x != At(movers[0]).x;
    }
    EXPECT_TRUE(differs) << "InOutBack is not the default Linear";
    EXPECT_EQ(At(movers[0]).x, 1000);

    // A bad ease: the kill has happened, the start scale is set, no tween is made.
    GameObject* go = Make("obj");
    // This move is there to be killed by the first bad call below; ten frames in, it is well away
    // from both its start and its end.
    ASSERT_EQ(Run("obj:GO_TweenPosition(Vector3(600, 0, 0), 1)"), "");
    Frames(10);
    // The count is taken as a baseline, so the check further down holds whatever else is playing.
    const int playing = tween::Tweens::PlayingCount();
    const float stopped = At(go).x;
    struct Bad {
        const char* call;
        const char* text;
    };
    // The order matters: the first entry kills the running move, and the later ones find nothing
    // left to kill. The scale entry also leaves a trace, its start value of 4.
    const Bad bads[] = {
        {"obj:GO_TweenPosition(Vector3(0, 0, 0), 1, 'Nope')", "bad ease: Nope"},
        {"obj:GO_TweenPosition(Vector3(0, 0, 0), 1, 36)", "bad ease: 36"},
        {"obj:GO_TweenPosition(Vector3(0, 0, 0), 1, 2.5)", "bad ease: 2.5"},
        {"obj:GO_TweenCoinPosition(Vector3(0, 0, 0), 1, '')", "bad ease: "},
        {"obj:GO_TweenUIScale(Vector3(4, 4, 4), Vector3(1, 1, 1), 1, 'Sideways')", "bad ease: Sideways"},
    };
    // Long brackets quote the call for E, so the single quotes inside it need no escaping.
    for (const Bad& b : bads) EXPECT_THAT(Eval("E[[" + std::string(b.call) + "]]"), HasSubstr(b.text)) << b.call;
    EXPECT_EQ(tween::Tweens::PlayingCount(), playing - 1) << "the move was killed and nothing made";
    Frames(5);
    EXPECT_EQ(At(go).x, stopped);
    // The scale row writes its start before it reads the ease, so an error leaves the object at 4
    // and not at the scale it had before.
    EXPECT_EQ(go->transform()->localScale(), (Vector3{4, 4, 4}));
    // Values that are neither text nor a number take the default.
    EXPECT_EQ(Eval("E[[obj:GO_TweenPosition(Vector3(0, 0, 0), 1, true)]]"), "ok");
}

TEST_F(LuaToGameObjectAnimationTest, ACoinFlightBowsTowardNegativeXThroughItsMidPoint) {
    GameObject* go = Make("obj");
    ASSERT_EQ(Run("obj:GO_TweenCoinPosition(Vector3(100, 200, 0), 1, 'Linear')"), "");
    const Vector3 mid{-20, 100, 0};
    // Starts at the largest float so that the first sampled distance replaces it.
    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < 700; ++i) {
        // The steps are ten times finer than a frame. The path by way of the mid point is roughly
        // 258 units long, so a 1/60 step would jump about 4 units and could miss the point by more
        // than the 0.5 allowed; 1/600 moves about 0.4. The 700 steps last past the 1 s flight.
        player->Step(1.0f / 600);
        nearest = std::min(nearest, (At(go) - mid).magnitude());
    }
    EXPECT_LT(nearest, 0.5f);
    ExpectAt(At(go), {100, 200, 0}, "the end");
    // The buffer is static, so each new flight overwrites it; a reader must not take it for the
    // path of an earlier flight.
    EXPECT_EQ(LuaToGameObject::array[1], mid) << "the shared path buffer holds the last path";

    // A later move of the transform kills the flight.
    go->transform()->set_localPosition({0, 0, 0});
    ASSERT_EQ(Run("obj:GO_TweenCoinPosition(Vector3(100, 200, 0), 1)"), "");
    Frames(3);
    // Start and end scale are equal, so the call changes nothing visible itself. What it shows is
    // that a scale call kills by transform, whatever kind of tween is running there.
    ASSERT_EQ(Run("obj:GO_TweenUIScale(Vector3(1, 1, 1), Vector3(1, 1, 1), 1)"), "");
    const Vector3 at = At(go);
    Frames(30);
    EXPECT_EQ(At(go), at) << "stopped";
}

// ---- Scales, fades, pops and punches ----

TEST_F(LuaToGameObjectAnimationTest, ScaleAndFadeSetTheirStartAtOnce) {
    GameObject* go = Make("obj");
    auto* own = go->AddComponent<toolkit::ScaleTween>();
    // Even with a duration of 0 the start scale is what can be read right after the call; the end
    // value needs a frame.
    ASSERT_EQ(Run("obj:GO_TweenUIScale(Vector3(2, 2, 2), Vector3(3, 3, 3), 0)"), "");
    EXPECT_EQ(go->transform()->localScale(), (Vector3{2, 2, 2})) << "before any frame";
    EXPECT_FALSE(own->enabled());
    ASSERT_EQ(Run("obj:GO_TweenUIScale(Vector3(2, 2, 2), Vector3(3, 3, 3), 0.1)"), "");
    // 0.1 s is 6 frames, and the seventh makes sure that the end is reached.
    Frames(7);
    EXPECT_EQ(go->transform()->localScale(), (Vector3{3, 3, 3}));

    GameObject* plain = Make("plain");
    ASSERT_EQ(Run("plain:GO_TweenUIFade(0.5, 0, 1)"), "") << "no panel: nothing";
    // Without a panel there is no alpha to drive, so the row returns without an error and
    // registers no tween.
    EXPECT_FALSE(tween::Tweens::IsTweening(plain));

    GameObject* faded = Make("faded");
    auto* panel = faded->AddComponent<toolkit::Panel>();
    ASSERT_EQ(Run("faded:GO_TweenUIFade(0.8, 0, 1, 'Linear')"), "");
    EXPECT_FLOAT_EQ(panel->alpha(), 0.8f);
    EXPECT_TRUE(tween::Tweens::IsTweening(faded)) << "the scene object is the fade's target";
    Frames(31);
    // A linear fade from 0.8 stands at 0.4 after 30 frames and at about 0.387 after 31, both
    // within the tolerance.
    EXPECT_NEAR(panel->alpha(), 0.4f, 0.02f);
    Frames(30);
    EXPECT_FLOAT_EQ(panel->alpha(), 0);
    EXPECT_THAT(Eval("E[[faded:GO_TweenUIFade(0.6, 1, 1, 'Nope')]]"), HasSubstr("bad ease: Nope"));
    EXPECT_FLOAT_EQ(panel->alpha(), 0.6f) << "the start alpha was set before the ease was read";
    EXPECT_FALSE(tween::Tweens::IsTweening(faded));
}

TEST_F(LuaToGameObjectAnimationTest, KillCompletesAPopAndLeavesTheFade) {
    GameObject* go = Make("obj");
    auto* panel = go->AddComponent<toolkit::Panel>();
    // Two tweens under two targets on one object: the fade is kept under the scene object, the pop
    // under the object key. The kill below reaches the second and not the first.
    ASSERT_EQ(Run("obj:GO_TweenUIFade(1, 0, 1, 'Linear') obj:GO_TweenUIPopScale(2)"), "");
    Frames(7);
    EXPECT_GT(go->transform()->localScale().x, 1.2f);
    const float alpha = panel->alpha();
    // The true flag completes what it kills, so the scale is back at one without a frame being
    // stepped.
    ASSERT_EQ(Run("obj:GO_TweenUIKill(true)"), "");
    EXPECT_EQ(go->transform()->localScale(), Vector3::one()) << "the pop jumped to its end";
    EXPECT_FALSE(tween::Tweens::IsTweening(WidgetTweenExtension::ObjectKey(go)));
    Frames(6);
    EXPECT_LT(panel->alpha(), alpha) << "the fade goes on";

    // The default factor is 1.2; without the flag a kill stops where it is.
    ASSERT_EQ(Run("obj:GO_TweenUIPopScale()"), "");
    // Long enough for the pop to stand at its 1.2 peak, so the kill leaves a value that differs
    // clearly from the resting scale of one.
    Frames(13);
    EXPECT_NEAR(go->transform()->localScale().x, 1.2f, 1e-4);
    ASSERT_EQ(Run("obj:GO_TweenUIKill()"), "");
    Frames(30);
    EXPECT_NEAR(go->transform()->localScale().x, 1.2f, 1e-4);
    // A move of the transform goes too.
    ASSERT_EQ(Run("obj:GO_TweenPosition(Vector3(100, 0, 0), 1) obj:GO_TweenUIKill(true)"), "");
    EXPECT_EQ(At(go).x, 100);
}

TEST_F(LuaToGameObjectAnimationTest, PunchesLoopAsAskedAndShakesRunOn) {
    GameObject* once = Make("once");
    GameObject* thrice = Make("thrice");
    ASSERT_EQ(Run("once:GO_TweenUIPunch(Vector3(0, 10, 0), 0.5) thrice:GO_TweenUIPunch(Vector3(0, 10, 0), 0.5, 3)"),
              "");
    // One loop is 30 frames. After 40 the single punch is over, while the other is in its second
    // loop; 100 frames in total go past its 90.
    Frames(40);
    EXPECT_FALSE(tween::Tweens::IsTweening(WidgetTweenExtension::ObjectKey(once))) << "one loop";
    // A punch swings around the starting place, so it must end exactly where it began.
    EXPECT_EQ(At(once), Vector3::zero());
    EXPECT_TRUE(tween::Tweens::IsTweening(WidgetTweenExtension::ObjectKey(thrice)));
    Frames(60);
    EXPECT_FALSE(tween::Tweens::IsTweening(WidgetTweenExtension::ObjectKey(thrice)));

    GameObject* shaken = Make("shaken");
    ASSERT_EQ(Run("shaken:GO_TweenUIShakePunch()"), "");
    Frames(600);
    EXPECT_TRUE(tween::Tweens::IsTweening(WidgetTweenExtension::ObjectKey(shaken))) << "endless";
}

TEST_F(LuaToGameObjectAnimationTest, UpDownAndPuddingDriveTheObjectsOwnComponents) {
    GameObject* plain = Make("plain");
    // The rows steer components that are already there. An object without them is left as it is,
    // unlike the rotate row, which adds its own.
    ASSERT_EQ(Run("plain:GO_TweenUIUpDown(true) plain:GO_TweenUIPudding(true)"), "");
    EXPECT_EQ(plain->GetComponent<quillon::AnimateUpDown>(), nullptr) << "none added";
    EXPECT_EQ(plain->GetComponent<quillon::AnimatePudding>(), nullptr);

    GameObject* bob = Make("bob");
    bob->transform()->set_localPosition({0, 10, 0});
    auto* floating = bob->AddComponent<quillon::AnimateUpDown>();
    ASSERT_EQ(Run("bob:GO_TweenUIUpDown(true)"), "");
    // The defaults when the script leaves out both numbers; the next call replaces them on the
    // same running component.
    EXPECT_FLOAT_EQ(floating->p_duration, 1);
    EXPECT_FLOAT_EQ(floating->p_delay, 0.5f);
    ASSERT_EQ(Run("bob:GO_TweenUIUpDown(true, 0.5, 0)"), "");
    EXPECT_FLOAT_EQ(floating->p_duration, 0.5f);
    EXPECT_FLOAT_EQ(floating->p_delay, 0);
    Frames(30);
    EXPECT_NEAR(At(bob).y, 12, 1e-3f) << "up by the offset in 0.5 s";
    ASSERT_EQ(Run("bob:GO_TweenUIUpDown(false)"), "");
    // Stopping puts the object back on the height it had before the float began, not where the
    // stop caught it.
    EXPECT_EQ(At(bob), (Vector3{0, 10, 0}));

    GameObject* jelly = Make("jelly");
    auto* pudding = jelly->AddComponent<quillon::AnimatePudding>();
    // The second argument of the row ends up in playNotRandom.
    ASSERT_EQ(Run("jelly:GO_TweenUIPudding(true, true)"), "");
    EXPECT_TRUE(pudding->playNotRandom);
    Frames(30);
    EXPECT_NE(jelly->transform()->localScale(), Vector3::one());
    ASSERT_EQ(Run("jelly:GO_TweenUIPudding(false)"), "");
    EXPECT_EQ(jelly->transform()->localScale(), Vector3::one());

    // Inactive: neither a start nor a stop.
    ASSERT_EQ(Run("jelly:GO_TweenUIPudding(true)"), "");
    jelly->SetActive(false);
    // The scale of 3 is a marker. A stop would put it back to one, as the active case above shows,
    // so finding 3 afterwards proves that the stop was ignored; the routine check does the same
    // for the start.
    jelly->transform()->set_localScale({3, 3, 3});
    ASSERT_EQ(Run("jelly:GO_TweenUIPudding(false) jelly:GO_TweenUIPudding(true, false)"), "");
    EXPECT_EQ(jelly->transform()->localScale(), (Vector3{3, 3, 3}));
    EXPECT_FALSE(pudding->playNotRandom) << "kept from the last call while active";
    EXPECT_FALSE(pudding->IsCoroutineRunning(quillon::AnimatePudding::kRoutineName));
}

// ---- Spins and dead objects ----

TEST_F(LuaToGameObjectAnimationTest, RotateModesDriveTheSpinComponent) {
    GameObject* go = Make("obj");
    ASSERT_EQ(Run("obj:GO_TweenUIRotate(5)"), "");
    Rotate2DComponent* spin = go->GetComponent<Rotate2DComponent>();
    ASSERT_NE(spin, nullptr) << "mode 5 adds the component";
    // The component is made with its YO still null, so code that reads YO has to wait for a mode
    // such as 1 that fills it.
    EXPECT_EQ(spin->YO, nullptr) << "and does nothing else";
    EXPECT_FALSE(spin->YO_angleUpdate);

    ASSERT_EQ(Run("obj:GO_TweenUIRotate(1)"), "");
    EXPECT_EQ(spin->YO_angleSpeed, 20);
    ASSERT_NE(spin->YO, nullptr);
    ASSERT_EQ(Run("obj:GO_TweenUIRotate(2, 0.5)"), "");
    EXPECT_NE(spin->YO->GO_wait, nullptr);
    // The speed may come as numeric text: '45' is converted and sets the speed to 45.
    ASSERT_EQ(Run("obj:GO_TweenUIRotate(4, '45')"), "");
    EXPECT_EQ(spin->YO_angleSpeed, 45);
    EXPECT_TRUE(spin->YO_angleUpdate);
    Frames(2);
    EXPECT_GT(go->transform()->localEulerAngles().z, 0);
    // Mode 3 holds the angle reached so far instead of turning back to zero, which the equal
    // readings five frames apart show.
    ASSERT_EQ(Run("obj:GO_TweenUIRotate(3)"), "");
    EXPECT_FALSE(spin->YO_angleUpdate);
    const float angle = go->transform()->localEulerAngles().z;
    Frames(5);
    EXPECT_EQ(go->transform()->localEulerAngles().z, angle);
    // After all those calls there is still one component, so the row reuses the one it finds.
    std::vector<Rotate2DComponent*> spins;
    go->GetComponents(spins);
    EXPECT_EQ(spins.size(), 1u);

    // The Lua global outlives the native object, so the calls below reach the rows through a
    // reference whose object is gone. The rotate row raises an error in that case.
    engine::Object::DestroyImmediate(go);
    EXPECT_THAT(Eval("E[[obj:GO_TweenUIRotate(1)]]"), HasSubstr("GO_TweenUIRotate"));
    // The other rows do nothing for a dead object and give no result.
    for (const char* row :
         {"GO_TweenPosition(Vector3(1, 1, 1), 1)", "GO_TweenCoinPosition(Vector3(1, 1, 1), 1)",
          "GO_TweenUIScale(Vector3(1, 1, 1), Vector3(2, 2, 2), 1)", "GO_TweenUIFade(1, 0, 1)", "GO_TweenUIKill(true)",
          "GO_TweenUIPunch(Vector3(1, 1, 1), 1)", "GO_TweenUIPopScale()", "GO_TweenUIShakePunch()",
          "GO_PlayAnimation('a')"}) {
        // select('#') counts the results, which tells "no result" (0) apart from a returned nil
        // (1).
        EXPECT_EQ(Eval(std::string("select('#', obj:") + row + ")"), "0") << row;
    }
    EXPECT_EQ(log.Count("error"), 0) << log.Dump();
}

TEST_F(LuaToGameObjectAnimationTest, TheUnregisteredRowsSwingRewindAndRelight) {
    GameObject* go = Make("obj");
    go->transform()->set_localPosition({1, 2, 3});
    ASSERT_EQ(Run("T.Swing(obj, Vector3(10, 5, 9), 0.5, 'Linear', 2)"), "");
    // From (1, 2, 3) the offset gives 1 + 10 = 11 and 2 + 5 = 7, while the offset's own z of 9 is
    // ignored. One leg is 30 frames, so 31 and then 61 frames look at the two ends.
    Frames(31);
    EXPECT_EQ(At(go), (Vector3{11, 7, 0})) << "by the offset in x and y, at z 0";
    Frames(30);
    EXPECT_EQ(At(go), (Vector3{1, 2, 3})) << "the second loop ran back";
    EXPECT_FALSE(tween::Tweens::IsTweening(go->transform())) << "a counted swing is auto-killed";
    ASSERT_EQ(Run("T.Swing(obj, Vector3(10, 0, 0), 0.5)"), "");
    Frames(600);
    EXPECT_TRUE(tween::Tweens::IsTweening(go->transform())) << "endless by default";

    auto* flow = go->AddComponent<quillon::FlowTexture>();
    // Switched off first, so that the true read below can come from nothing but the call.
    flow->mIsPlaying = false;
    ASSERT_EQ(Run("T.FlowLight(obj, 1.5, 'x')"), "");
    EXPECT_EQ(flow->mTimeInteval, 1.5f);
    EXPECT_EQ(flow->mUvSpeed, 0.008f) << "no number, no change";
    EXPECT_TRUE(flow->mIsPlaying);
    ASSERT_EQ(Run("T.AnimSprite(obj) T.AnimSprite(nil) T.FlowLight(nil)"), "") << "nothing to do";
}

// ---- Animators ----

// A controller with the states "Idle" (1 s) and "Jump" (2 s) and a float parameter "p".
engine::AnimatorController* TwoStates() {
    // Each call builds a fresh controller, so two animators never share one in the test below.
    engine::AnimatorLayer layer;
    layer.name = "Base Layer";
    layer.states.push_back({"Idle", engine::AnimationClip::Create("idle", 1, true), 1});
    layer.states.push_back({"Jump", engine::AnimationClip::Create("jump", 2, false), 1});
    return engine::AnimatorController::Create("two", {{"p", engine::AnimatorParameterType::Float}}, {layer});
}

TEST_F(LuaToGameObjectAnimationTest, AnimatorsPlayStatesAtTheirSpeedFromTheirStartOrAGivenTime) {
    GameObject* go = Make("obj");
    GameObject* kid = Make("kid", go);
    auto* animator = go->AddComponent<engine::Animator>();
    animator->set_runtimeAnimatorController(TwoStates());
    auto* kidAnimator = kid->AddComponent<engine::Animator>();
    kidAnimator->set_runtimeAnimatorController(TwoStates());
    // Disabled up front so that a later play by child name can be seen to enable it.
    kidAnimator->set_enabled(false);
    Make("bare");

    // A missing animator is logged here and gives no result, whereas the Animator_ rows at the end
    // of this test raise an error for it.
    EXPECT_EQ(Eval("select('#', bare:GO_PlayAnimation('Jump'))"), "0");
    EXPECT_TRUE(log.Has("GO_PlayAnimation err.not find Animator"));

    animator->set_enabled(false);
    ASSERT_EQ(Run("obj:GO_PlayAnimation('Jump', 2)"), "");
    EXPECT_TRUE(animator->enabled());
    EXPECT_EQ(animator->speed(), 2);
    Frames(30);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Jump");
    // 30 frames at speed 2 play 1 s of the 2 s clip, which is 0.5 of its length.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5, 0.02);
    // Playing the state that is already current starts it over, and a speed that isn't a number
    // resets the earlier 2 to 1.
    ASSERT_EQ(Run("obj:GO_PlayAnimation('Jump', 'fast')"), "");
    EXPECT_EQ(animator->speed(), 1) << "always set: 1 without a number";
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0, 1e-6) << "rebound";

    log.Clear();
    ASSERT_EQ(Run("obj:Animator_Play('Idle')"), "");
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");
    EXPECT_FALSE(log.Has("need child name"));
    // An explicit nil is not the same as a missing argument: the row logs a complaint about the
    // child name, yet goes on to play on the object's own animator.
    ASSERT_EQ(Run("obj:Animator_Play('Jump', nil)"), "");
    EXPECT_TRUE(log.Has("bad arg 3, need child name.")) << log.Dump();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Jump");
    ASSERT_EQ(Run("obj:Animator_Play('Jump', 'kid')"), "");
    EXPECT_TRUE(kidAnimator->enabled());
    EXPECT_EQ(kidAnimator->GetCurrentAnimatorStateInfo(0).name, "Jump");
    ASSERT_EQ(Run("obj:Animator_Stop('kid') obj:Animator_Stop()"), "");
    EXPECT_FALSE(kidAnimator->enabled());
    EXPECT_FALSE(animator->enabled());

    // The start time is a fraction of the clip, set at once: 0.5 can be read back before any frame
    // has run.
    ASSERT_EQ(Run("obj:Animator_PlayByParam('p', 1, 'Jump', 0.5)"), "");
    EXPECT_EQ(animator->GetFloat("p"), 1);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5, 1e-6);
    EXPECT_EQ(Eval("J(obj:Animator_GetCurrentStateLength())"), "1:2");
    // The child was stopped above and its animator is disabled, but its current state can still be
    // asked for; both objects stand in the 2 s "Jump".
    EXPECT_EQ(Eval("J(kid:Animator_GetCurrentStateLength())"), "1:2");

    for (const char* call : {"bare:Animator_Play('Jump')", "bare:Animator_Stop()", "obj:Animator_Play('Jump', 'nobody')",
                             "bare:Animator_PlayByParam('p', 1, 'Jump', 0)", "bare:Animator_GetCurrentStateLength()"}) {
        EXPECT_THAT(Eval(std::string("E[[") + call + "]]"), HasSubstr("[SafeCall] : exception")) << call;
    }
}

}  // namespace
}  // namespace hosttest
