/*
 * Drives a jelly button through its states and checks the state it records against the trigger its
 * animator last received. The first test sends finger and mouse input through the toolkit, one
 * step per event; elsewhere the notifications are called directly, with a touch faked beforehand
 * because the button consults the toolkit's current touch. That touch and the control scheme are
 * static and shared by the tests, so they are put back after each one. The remaining tests cover a
 * button without a collider, the resetting of triggers and what disabling leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TriggerAnimator.h"
#include "engine/Input.h"
#include "toolkit/Camera.h"
#include "toolkit/ScaleTween.h"
#include "toolkit/ToolkitFixture.h"
#include "ui/JellyButton.h"

namespace {

using engine::GameObject;
using engine::Input;
using quillon::JellyButton;
using quillon::JellyState;
using uitest::StateOf;

// One trigger for each jelly state; a test that needs an incomplete animator passes its own
// shorter list.
const std::vector<std::string> kAllTriggers = {"Normal", "Highlighted", "Pressed", "Disabled"};

// A 100 × 100 button at the centre of the toolkit's test UI, with a jelly button and an
// animator that shows the last trigger.
class JellyButtonTest : public toolkittest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        button = AddButton("button", 100, 100, {0, 0, 0}, log)->gameObject();
        jelly = button->AddComponent<JellyButton>();
        animator = uitest::AddTriggerAnimator(button, kAllTriggers);
        // The jelly button gets its first frame here, so tests start from a settled Normal state.
        Step();
    }
    void TearDown() override {
        // The camera holds a pointer into this fixture, which would dangle once the fixture is
        // destroyed.
        toolkit::Camera::currentTouch = nullptr;
        toolkit::Camera::currentScheme = toolkit::ControlScheme::Touch;
    }
    // The toolkit's current touch as it stands during a notification on `over`.
    void FakeTouch(GameObject* over) {
        touch.current = over;
        // The pressed object stays `button` even when `over` is null or another object, as in a
        // drag that has left the button.
        touch.pressed = button;
        toolkit::Camera::currentTouch = &touch;
    }

    std::vector<std::string> log;
    GameObject* button = nullptr;
    JellyButton* jelly = nullptr;
    engine::Animator* animator = nullptr;
    // A member rather than a local of FakeTouch, because the camera keeps its address after that
    // call returns.
    toolkit::TouchInfo touch;
};

TEST_F(JellyButtonTest, PressesAndReleasesByFingerMouseAndController) {
    EXPECT_TRUE(jelly->interactable());
    EXPECT_EQ(jelly->mState, JellyState::Normal);

    // The finger goes first, while no mouse pointer is over the button: after a release there is
    // then nothing left to hover, and the state falls back to Normal.
    Input::PressTouch(0, Screen(0, 0));
    Step();
    EXPECT_EQ(jelly->mState, JellyState::Pressed);
    EXPECT_EQ(StateOf(animator), "Pressed");
    Input::ReleaseTouch(0);
    Step();
    EXPECT_EQ(jelly->mState, JellyState::Normal) << "a finger release on the button";
    EXPECT_EQ(StateOf(animator), "Normal");

    Input::SetMousePosition(Screen(0, 0));
    Step();
    EXPECT_EQ(jelly->mState, JellyState::Hover);
    EXPECT_EQ(StateOf(animator), "Highlighted");
    Input::PressMouse(0);
    Step();
    EXPECT_EQ(jelly->mState, JellyState::Pressed);
    Input::ReleaseMouse(0);
    Step();
    EXPECT_EQ(jelly->mState, JellyState::Hover) << "the mouse still hovers it";
    EXPECT_EQ(StateOf(animator), "Highlighted");

    Input::PressMouse(0);
    Step();
    // The button reaches 50 units from its centre, so 300 is well outside it. Leaving while
    // pressed ends the pressed state before the mouse is released.
    Input::SetMousePosition(Screen(300, 0));
    Step();
    EXPECT_EQ(jelly->mState, JellyState::Normal) << "dragged out";
    Input::ReleaseMouse(0);
    Step();
    EXPECT_EQ(jelly->mState, JellyState::Normal) << "released elsewhere";

    toolkit::Camera::currentScheme = toolkit::ControlScheme::Controller;
    // With a controller the state after a release depends on what the touch is over: the button
    // itself gives Hover, null gives Normal.
    FakeTouch(button);
    jelly->OnPress(true);
    jelly->OnPress(false);
    EXPECT_EQ(jelly->mState, JellyState::Hover) << "a controller keeps the button highlighted";
    FakeTouch(nullptr);
    jelly->OnPress(true);
    jelly->OnPress(false);
    EXPECT_EQ(jelly->mState, JellyState::Normal) << "unless it left the button";
}

TEST_F(JellyButtonTest, WithoutAColliderItIsNeverInteractable) {
    GameObject* bare = GameObject::Create("bare", panel->gameObject());
    auto* plain = bare->AddComponent<JellyButton>();
    engine::Animator* anim = uitest::AddTriggerAnimator(bare, kAllTriggers);
    Step();
    EXPECT_FALSE(plain->interactable());
    EXPECT_EQ(plain->mState, JellyState::Disabled) << "disabled on its first frame";
    EXPECT_EQ(StateOf(anim), "Disabled");

    // There is no collider to switch, so the component's own enabled flag takes its place.
    // Switching it back on restores Normal, yet interactable() stays false because it also
    // requires a collider.
    plain->set_interactable(false);
    EXPECT_FALSE(plain->enabled()) << "without a collider the component itself is switched";
    plain->set_interactable(true);
    EXPECT_TRUE(plain->enabled());
    EXPECT_EQ(plain->mState, JellyState::Normal);
    EXPECT_EQ(StateOf(anim), "Normal");
    EXPECT_FALSE(plain->interactable());
    plain->OnHover(true);
    EXPECT_EQ(plain->mState, JellyState::Normal) << "no hover without a collider";

    // The counterpart with a collider: the component stays enabled and the collider is what goes
    // off.
    jelly->set_interactable(false);
    EXPECT_FALSE(button->GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_TRUE(jelly->enabled()) << "with a collider the collider is switched";
    EXPECT_EQ(jelly->mState, JellyState::Disabled);
    EXPECT_FALSE(jelly->interactable());
}

TEST_F(JellyButtonTest, TriggersAreResetBeforeOneIsSetAndOnlyOnAChange) {
    GameObject* other = GameObject::Create("other", panel->gameObject());
    other->AddComponent<engine::BoxCollider>();
    auto* partial = other->AddComponent<JellyButton>();
    // This animator lacks Pressed, so a press has no trigger to set and the resetting can be seen
    // alone.
    engine::Animator* anim = uitest::AddTriggerAnimator(other, {"Normal", "Highlighted", "Disabled"});
    Step();
    FakeTouch(other);

    // If the press did not reset this trigger, the animator would move to Normal instead of
    // staying at Idle.
    anim->SetTrigger("Normal");  // left over
    partial->OnPress(true);
    EXPECT_EQ(partial->mState, JellyState::Pressed);
    EXPECT_EQ(StateOf(anim), "Idle") << "no Pressed trigger; the stale Normal was reset";

    partial->OnHover(true);
    EXPECT_EQ(StateOf(anim), "Highlighted");
    // Moves the animator away without telling the jelly button, whose state is still Hover. A
    // second hover that set the trigger again would bring Highlighted back.
    anim->Play("Idle");
    partial->OnHover(true);
    EXPECT_EQ(StateOf(anim), "Idle") << "already hovered: nothing set";

    // The jelly button has already used this animator, so the next state change meets a reference
    // to a destroyed object.
    engine::Object::DestroyImmediate(anim);
    partial->OnHover(false);
    EXPECT_EQ(partial->mState, JellyState::Normal) << "a destroyed animator is skipped";
}

TEST_F(JellyButtonTest, DisablingShowsNormalAndRestsTheScaleTween) {
    auto* scale = button->AddComponent<toolkit::ScaleTween>();
    scale->from = {1, 1, 1};
    scale->to = {2, 2, 2};
    scale->duration = 1;
    scale->PlayForward();
    // Ten steps leave the tween part way, with the button visibly larger than its rest scale.
    Step(10);
    EXPECT_GT(button->transform()->localScale().x, 1.0f);
    FakeTouch(button);
    jelly->OnPress(true);
    ASSERT_EQ(jelly->mState, JellyState::Pressed);

    // The checks below follow without a step, so disabling has to do its work at once: state,
    // trigger, tween and scale.
    jelly->set_enabled(false);
    EXPECT_EQ(jelly->mState, JellyState::Normal);
    EXPECT_EQ(StateOf(animator), "Normal");
    EXPECT_FALSE(scale->enabled());
    EXPECT_EQ(button->transform()->localScale(), jelly->mScale);
    // Pins the stored scale as well: were it the enlarged one, the comparison above would still
    // pass.
    EXPECT_EQ(jelly->mScale, (engine::Vector3{1, 1, 1}));
    EXPECT_FALSE(jelly->interactable()) << "a disabled component";
}

}  // namespace
