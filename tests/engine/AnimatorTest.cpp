/*
 * Drives animators through small state machines decoded from JSON and checks which state they are
 * in and how far it has run. Most tests decode one shared popup controller, put it on a new object
 * and then move time on, either with the player, which steps the live animators, or with Update on
 * a single one. The rest cover overrides that swap clips, the controller built into the resources,
 * the errors for bad content, templates, and the absence of allocations while stepping. The
 * expected times all follow from clip length, state speed and animator speed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceFolder.h"
#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AnimatorOverrideController.h"
#include "engine/AssetBundleLayout.h"
#include "engine/AssetDecoder.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorOverrideController;

// Thirty of these make half a second, which is the step most of the expected times are worked out
// from.
constexpr float kFrame = 1.0f / 60;

// A controller of no states: what a bare RuntimeAnimatorController gives.
class Stateless final : public engine::RuntimeAnimatorController {
    ENGINE_TYPE(Stateless, engine::RuntimeAnimatorController, "Test")
public:
    explicit Stateless(std::string_view name) : RuntimeAnimatorController(name) {}
};

// A view, not a copy, so the text must stay alive while the bytes are in use.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A popup's state machine: Idle, Open on the trigger "Open", Close from any state on
// "Close"; a float and an int steer Idle to Big and Three.
constexpr std::string_view kPopup = R"({
  "parameters": [{"name": "Open", "type": "Trigger"}, {"name": "Close", "type": "Trigger"},
                 {"name": "size", "type": "Float", "default": 1}, {"name": "count", "type": "Int"},
                 {"name": "held", "type": "Bool", "default": true}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle",
    "states": [{"name": "Open", "clip": "anim/open.anim"}, {"name": "Idle", "clip": "anim/idle.anim"},
               {"name": "Close", "clip": "anim/open.anim", "speed": 2}, {"name": "Big"}, {"name": "Three"}],
    "transitions": [
      {"from": "Idle", "to": "Open", "conditions": [{"mode": "If", "parameter": "Open"}]},
      {"to": "Close", "conditions": [{"mode": "If", "parameter": "Close"}]},
      {"from": "Idle", "to": "Big", "conditions": [{"mode": "Greater", "parameter": "size", "threshold": 2},
                                                   {"mode": "IfNot", "parameter": "held"}]},
      {"from": "Idle", "to": "Three", "conditions": [{"mode": "Equals", "parameter": "count", "threshold": 3}]},
      {"from": "Big", "to": "Idle", "conditions": [{"mode": "Less", "parameter": "size", "threshold": 1}]}]}]})";

// Holds the player and two clips that the popup controller refers to by name. A test decodes a
// controller and gets an animator for it from Make, or uses Popup for both at once.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Open lasts 2 seconds and loops, idle lasts 1. The normalized times in the tests are
        // seconds divided by these lengths.
        open = AnimationClip::Create("open", 2, true);
        idle = AnimationClip::Create("idle", 1);
    }
    AnimatorController* Decode(std::string_view json, std::string& error) {
        // Stands in for asset loading: the decoder asks for each clip by name. A null answer makes
        // the decoding fail with "not found", which one of the content cases uses.
        auto resolve = [this](std::string_view name, const engine::Type&) -> engine::Object* {
            if (name == "anim/open.anim") return open;
            if (name == "anim/idle.anim") return idle;
            return nullptr;
        };
        // The asset kind passed in decides the type of the result, and the cast relies on the two
        // matching. On failure the result is null and the reason is in error.
        return static_cast<AnimatorController*>(engine::AssetDecoder::Decode(
            engine::AssetKind::AnimatorController, "ui/popup.controller", Bytes(json), resolve, error));
    }
    Animator* Make(AnimatorController* controller) {
        // Each animator gets its own object, so several can share one controller and still keep
        // separate states and parameters.
        auto* a = engine::GameObject::Create("popup")->AddComponent<Animator>();
        a->set_runtimeAnimatorController(controller);
        return a;
    }
    Animator* Popup() {
        std::string error;
        AnimatorController* c = Decode(kPopup, error);
        EXPECT_TRUE(c) << error;
        return Make(c);
    }

    engine::Player player;
    AnimationClip* open = nullptr;
    AnimationClip* idle = nullptr;
};

// Normalized time counts clip lengths since the state began and goes on past 1 in a loop, so a
// caller that wants the position within the loop must take the fraction itself.
TEST_F(AnimatorTest, NormalizedTimeRunsUnwrappedFromWherePlayPutsIt) {
    Animator* a = Popup();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "the default state";
    a->Play("Open", 0, 0.5f);
    engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Open"));
    EXPECT_EQ(info.normalizedTime, 0.5f);
    EXPECT_EQ(info.length, 2);
    EXPECT_TRUE(info.loop);
    // Half a second of a 2 second clip adds 0.25 to the 0.5 that Play set.
    player.StepFrames(30, kFrame);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-5);

    a->Play("Open", 0, 0);
    player.StepFrames(150, kFrame);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f, 1e-5) << "2.5 s into a 2 s loop";

    a->Play("Open");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f, 1e-5) << "no time: the current state runs on";
    // Layer -1 is accepted as well as 0 and reaches the one layer this controller has.
    a->Play("Close", -1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0) << "no time: another state starts at 0";
    player.StepFrames(30, kFrame);
    // Half a second at state speed 2 is one second of the 2 second clip, hence 0.5.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5) << "the state's speed 2";
    // This state has no clip, so its length is 0. Its normalized time is reported as 1 instead of
    // coming from a division by zero.
    a->Play("Big");
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 0);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1) << "a state of no length is over";
}

// Three separate ways to hold an animator: speed 0, a disabled component and an inactive object.
// Held time is not caught up later; stepping goes on from where it stopped.
TEST_F(AnimatorTest, SpeedZeroAndDisabledHold) {
    Animator* a = Popup();
    a->Play("Open", 0, 0);
    a->set_speed(0);
    player.StepFrames(30, kFrame);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    a->set_speed(2);
    // The speed is already 2 here, so if time stands still, it is because the component is
    // disabled.
    a->set_enabled(false);
    player.StepFrames(30, kFrame);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    a->set_enabled(true);
    player.StepFrames(30, kFrame);
    // Half a second at speed 2 is one second, half of the clip.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5);
    a->gameObject()->SetActive(false);
    player.StepFrames(30, kFrame);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5) << "an inactive object holds too";
}

// An update first looks for a transition, then steps the state it ends up in. A trigger stays set
// until a transition uses it or it is reset.
TEST_F(AnimatorTest, TransitionsTakeTheFirstThatHoldsAndUseUpTheirTriggers) {
    Animator* a = Popup();
    a->SetTrigger("Open");
    EXPECT_TRUE(a->GetBool("Open"));
    // The whole 0.1 seconds go to the new state: 0.1 / 2 = 0.05.
    a->Update(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.05f, 1e-6) << "switched, then stepped";
    EXPECT_FALSE(a->GetBool("Open")) << "used up";
    a->Update(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open")) << "once";

    a->SetTrigger("Close");
    // A step of no time still looks at the transitions, so the state changes without time moving.
    a->Update(0);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Close")) << "from any state";
    a->SetTrigger("Open");
    a->Update(0);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Close")) << "Open leaves Idle only";
    EXPECT_TRUE(a->GetBool("Open")) << "a trigger no transition took stays set";

    a->Play("Idle");
    // The trigger left set above would otherwise take Idle to Open on the first step below.
    a->ResetTrigger("Open");
    struct Step {
        float size;
        int count;
        bool held;
        const char* state;
    };
    // Each step starts from the state the one before left. Size 3 alone is not enough while held
    // is true, because both conditions must hold. At 1.5 Big stays, as leaving it needs a size
    // below 1; the gap between the limits 1 and 2 keeps the state steady. Count 3 then leads from
    // Idle to Three.
    const Step steps[] = {{3, 0, true, "Idle"},
                          {3, 0, false, "Big"},
                          {1.5f, 0, false, "Big"},
                          {0.5f, 0, false, "Idle"},
                          {0.5f, 3, false, "Three"}};
    for (const Step& s : steps) {
        a->SetFloat("size", s.size);
        a->SetInteger("count", s.count);
        a->SetBool("held", s.held);
        a->Update(0.1f);
        EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName(s.state)) << s.state;
    }
    // Names of another type or of no parameter are neither read nor written.
    a->SetFloat("count", 9);
    a->SetTrigger("size");
    // Both still have the values of the last step, so the two mismatched writes changed nothing.
    EXPECT_EQ(a->GetInteger("count"), 3);
    EXPECT_EQ(a->GetFloat("size"), 0.5f);
    EXPECT_EQ(a->GetFloat("none"), 0);
}

// Rebind restores the defaults from the controller, 1 for size and true for held, clears the
// waiting trigger and returns to the default state at time 0. The parameters themselves remain, so
// it is not the same as losing the controller.
TEST_F(AnimatorTest, RebindGoesBackToTheStart) {
    Animator* a = Popup();
    a->SetFloat("size", 7);
    a->SetBool("held", false);
    a->SetTrigger("Close");
    a->Play("Open", 0, 0.5f);
    a->Rebind();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    EXPECT_EQ(a->GetFloat("size"), 1);
    EXPECT_TRUE(a->GetBool("held"));
    EXPECT_FALSE(a->GetBool("Close"));
    EXPECT_EQ(a->parameterCount(), 5);
}

TEST_F(AnimatorTest, AnUnknownStateIsLoggedOnceAndChangesNothing) {
    testsupport::LogCapture log;
    Animator* a = Popup();
    a->Play("Open", 0, 0.25f);
    a->Play("Missing");
    a->Play("Missing", 0, 0);
    a->Play("Open", 3, 0);  // no such layer
    // Two failed calls with the same name give one line, while the wrong layer is reported
    // separately under its own state name.
    EXPECT_EQ(log.Count("cannot play \"Missing\""), 1);
    EXPECT_EQ(log.Count("cannot play \"Open\""), 1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    // The failed calls leave the current state and its time as they were, even those that passed a
    // time of 0.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);

    // Without a controller, Play and Update are harmless and the state info has an empty name.
    Animator* bare = engine::GameObject::Create("bare")->AddComponent<Animator>();
    EXPECT_FALSE(bare->hasBoundPlayables());
    bare->Play("Open");
    bare->Update(1);
    EXPECT_EQ(bare->GetCurrentAnimatorStateInfo(0).name, "");
    EXPECT_EQ(log.Count("no controller"), 1);

    Animator* stateless = engine::GameObject::Create("stateless")->AddComponent<Animator>();
    // A controller can be set and still offer nothing to play. The animator keeps the pointer but
    // has no layers and acts as if it had no controller.
    auto* none = engine::Object::Create<Stateless>("none");
    stateless->set_runtimeAnimatorController(none);
    EXPECT_EQ(stateless->runtimeAnimatorController(), none);
    EXPECT_FALSE(stateless->hasBoundPlayables());
    stateless->Play("Open");
    stateless->Update(1);
    EXPECT_EQ(stateless->layerCount(), 0);
    EXPECT_EQ(stateless->GetCurrentAnimatorStateInfo(0).name, "");
    // One line for each of the two animators, since the log was not cleared after the first.
    EXPECT_EQ(log.Count("no controller"), 2);
}

// An override keeps the states, transitions and parameters of its base and only maps each clip to
// another. A null second entry in a pair means the base clip is played.
TEST_F(AnimatorTest, AnOverridePlaysTheSameStatesWithOtherClips) {
    std::string error;
    AnimatorController* base = Decode(kPopup, error);
    ASSERT_TRUE(base) << error;
    AnimatorOverrideController* custom = AnimatorOverrideController::Create("custom", base);
    std::vector<AnimatorOverrideController::ClipPair> pairs;
    custom->GetOverrides(pairs);
    // Open and Close share a clip and the two states without one add nothing, which leaves two
    // pairs. They come in the order of the states, open first.
    ASSERT_EQ(pairs.size(), 2u) << "one pair per clip the base plays";
    EXPECT_EQ(pairs[0], (AnimatorOverrideController::ClipPair{open, nullptr}));
    EXPECT_EQ(pairs[1], (AnimatorOverrideController::ClipPair{idle, nullptr}));

    Animator* a = Make(custom);
    a->Play("Open", 0, 0.5f);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 2);
    pairs[0].second = AnimationClip::Create("slam", 4);
    custom->ApplyOverrides(pairs);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 4) << "at once, for the animators that play it";
    // The elapsed time is kept, not the fraction: 0.5 of 2 seconds is one second, which is 0.25 of
    // the new 4 second clip.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).loop, false);
    // A new animator on the base starts in Idle, whose clip is still 1 second long, so the
    // override did not change the base.
    EXPECT_EQ(Make(base)->GetCurrentAnimatorStateInfo(0).length, 1) << "the base plays its own clips";
    custom->SetOverride(AnimationClip::Create("stranger", 1), idle);
    EXPECT_EQ(custom->overridesCount(), 2) << "a clip the base does not play is ignored";

    // This clip can be found by name but is not one the base plays. In a file such a pair is an
    // error, whereas SetOverride just ignores it.
    AnimationClip* other = AnimationClip::Create("other", 1);
    auto resolve = [&](std::string_view name, const engine::Type&) -> engine::Object* {
        if (name == "ui/popup.controller") return base;
        if (name == "anim/open.anim") return open;
        if (name == "anim/slow.anim") return idle;
        if (name == "anim/other.anim") return other;
        return nullptr;
    };
    auto* loaded = static_cast<AnimatorOverrideController*>(engine::AssetDecoder::Decode(
        engine::AssetKind::AnimatorOverrideController, "ui/slow.overrideController",
        Bytes(R"({"controller": "ui/popup.controller", "clips": [["anim/open.anim", "anim/slow.anim"]]})"), resolve,
        error));
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->GetOverride(open), idle);
    // In order: no controller named, a controller that cannot be found, a clip the base does not
    // play, and a pair with only one name.
    for (const char* bad :
         {R"({"clips": []})", R"({"controller": "ui/none.controller"})",
          R"({"controller": "ui/popup.controller", "clips": [["anim/other.anim", "anim/open.anim"]]})",
          R"({"controller": "ui/popup.controller", "clips": [["anim/open.anim"]]})"}) {
        EXPECT_EQ(engine::AssetDecoder::Decode(engine::AssetKind::AnimatorOverrideController, "x", Bytes(bad), resolve,
                                               error),
                  nullptr)
            << bad;
    }
}

TEST_F(AnimatorTest, TheBuiltinSpriteAnimControllerTakesAnyClipThroughAnOverride) {
    // The empty folder ensures that the controller does not come from a file there.
    testsupport::ResourceFolder folder;  // holds no file of that name
    auto* shared = engine::Resources::Load<AnimatorController>("SpriteAnimController");
    ASSERT_TRUE(shared);
    // Both loads return the same object, so anything changed on it would show for all its users.
    // That is why the clip is replaced through an override.
    EXPECT_EQ(engine::Resources::Load<AnimatorController>("SpriteAnimController"), shared) << "loaded once";
    ASSERT_EQ(shared->layers().size(), 1u);
    EXPECT_EQ(shared->layers()[0].states[0].name, "a");

    // As a sprite animation wakes: an override of the shared machine, its clip replaced.
    AnimatorOverrideController* mine = AnimatorOverrideController::Create("mine", shared);
    std::vector<AnimatorOverrideController::ClipPair> pairs;
    mine->GetOverrides(pairs);
    // Fatal, as the next line writes to the first pair.
    ASSERT_EQ(pairs.size(), 1u);
    pairs[0].second = AnimationClip::Create("burst", 0.5f);
    mine->ApplyOverrides(pairs);
    Animator* a = Make(mine);
    a->Play("a", 0, 0);
    // A quarter second of the half second clip gives 0.5.
    a->Update(0.25f);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 0.5f);
}

// Each case breaks one rule of the format and names a piece of the message it must cause, so that
// content cannot pass here by failing for some other reason.
TEST_F(AnimatorTest, ControllerContentIsChecked) {
    struct Case {
        const char* what;
        std::string json;
        const char* error;
    };
    const Case cases[] = {
        {"no layers", R"({"parameters": []})", "1 to 16 layers"},
        {"empty layer", R"({"layers": [{"name": "L", "states": []}]})", "1 to 256 states"},
        {"unknown clip", R"({"layers": [{"states": [{"name": "s", "clip": "anim/none.anim"}]}]})",
         "clip anim/none.anim not found"},
        {"unknown default", R"({"layers": [{"name": "L", "defaultState": "t", "states": [{"name": "s"}]}]})",
         "no state \"t\""},
        {"state twice", R"({"layers": [{"name": "L", "states": [{"name": "s"}, {"name": "s"}]}]})", "twice"},
        {"transition to nowhere",
         R"({"parameters": [{"name": "p", "type": "Bool"}], "layers": [{"name": "L", "states": [{"name": "s"}],
             "transitions": [{"to": "u", "conditions": [{"mode": "If", "parameter": "p"}]}]}]})",
         "no state \"u\""},
        {"no conditions",
         R"({"layers": [{"states": [{"name": "s"}], "transitions": [{"to": "s", "conditions": []}]}]})",
         "1 to 16 conditions"},
        {"unknown parameter",
         R"({"layers": [{"states": [{"name": "s"}], "transitions": [{"to": "s",
             "conditions": [{"mode": "If", "parameter": "p"}]}]}]})",
         "no parameter \"p\""},
        {"mode of another type",
         R"({"parameters": [{"name": "p", "type": "Float"}], "layers": [{"states": [{"name": "s"}],
             "transitions": [{"to": "s", "conditions": [{"mode": "If", "parameter": "p"}]}]}]})",
         "does not fit"},
        {"mistyped default", R"({"parameters": [{"name": "p", "type": "Int", "default": 1.5}]})",
         "mistyped \"default\""},
        {"unknown type", R"({"parameters": [{"name": "p", "type": "Vector"}]})", "mistyped member \"type\""},
        {"untyped", R"({"parameters": [{"name": "p"}]})", "\"type\" of Float"},
        {"unknown member", R"({"layers": [{"states": [{"name": "s", "loop": true}]}]})", "member \"loop\""},
        {"too deep", R"({"layers": [[[[[[[1]]]]]]]})", "nested too deeply"},
        {"not an object", "[]", "not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Decode(c.json, error), nullptr) << c.what;
        // Only a part of the message is compared, so its wording around that part can change
        // freely.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }

    std::string error;
    // A clip refers to no other asset, so no resolver is needed. Its name is the last part of the
    // path without the extension.
    auto* clip = static_cast<AnimationClip*>(
        engine::AssetDecoder::Decode(engine::AssetKind::AnimationClip, "anim/walk.anim",
                                     Bytes(R"({"length": 0.75, "loop": true})"), nullptr, error));
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "walk");
    EXPECT_EQ(clip->length(), 0.75f);
    EXPECT_TRUE(clip->isLooping());
    // In order: a negative length, one too large for a float, a loop that is not a boolean, an
    // unknown member and a value that is no object.
    for (const char* bad : {R"({"length": -1})", R"({"length": 1e300})", R"({"loop": 1})", R"({"frames": 3})", "7"}) {
        EXPECT_EQ(engine::AnimationClip::FromJson("x", Bytes(bad), error), nullptr) << bad;
    }
}

TEST_F(AnimatorTest, TemplatesCarryAnimatorsWithTheirController) {
    std::string error;
    AnimatorController* base = Decode(kPopup, error);
    ASSERT_TRUE(base) << error;
    // The resolver is global and refers to a local variable, so it is taken away again right after
    // the template is created. Instantiate works without it because the asset was already looked
    // up by then.
    engine::ObjectTemplate::SetAssetResolver([&](std::string_view name, const engine::Type&) -> engine::Object* {
        return name == "ui/popup" ? base : nullptr;
    });
    engine::ObjectTemplate* t =
        engine::ObjectTemplate::CreateFromJson("t", Bytes(R"({"components": [{"type": "Engine.Animator",
                                        "runtimeAnimatorController": {"asset": "ui/popup"}, "speed": 0.5}]})"));
    engine::ObjectTemplate::SetAssetResolver(nullptr);
    ASSERT_TRUE(t);
    auto* a = t->Instantiate()->GetComponent<Animator>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->runtimeAnimatorController(), base);
    EXPECT_EQ(a->speed(), 0.5f);
    EXPECT_TRUE(a->hasBoundPlayables());
    a->Play("Open", 0, 0);
    player.StepFrames(60, kFrame);
    // One second at animator speed 0.5 is half a second of the 2 second clip, which gives 0.25.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5);
}

// Stepping runs every frame for every animator, so it must not touch the heap, not even on a frame
// where a transition is taken.
TEST_F(AnimatorTest, SteppingAnimatorsAllocatesNothing) {
    std::string error;
    AnimatorController* base = Decode(kPopup, error);
    ASSERT_TRUE(base) << error;
    std::vector<Animator*> animators;
    for (int i = 0; i < 50; ++i) animators.push_back(Make(base));
    // A few frames run first, so that anything set up on the first steps is not counted.
    player.StepFrames(3, kFrame);
    testsupport::AllocationCounter allocations;
    for (int f = 0; f < 30; ++f) {
        // A different animator each frame, 30 of the 50, all still in Idle. Even ones go to Close
        // and odd ones to Open, so the measured stretch includes transitions as well as plain time
        // steps.
        animators[static_cast<size_t>(f)]->SetTrigger(f % 2 ? "Open" : "Close");
        player.Step(kFrame);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
