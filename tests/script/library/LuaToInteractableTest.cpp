/*
 * Checks the click switch that scripts reach through GO_UIClickEnable and GO_UIClickDisable, and
 * through Enable and Disable on widgets. The first call on an object adds an
 * InteractableComponent, which picks its collider at that moment, and later calls reuse it. The
 * order in which colliders, buttons and the first call arrive is therefore what these tests vary.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "WidgetScriptFixture.h"
#include "engine/Collider.h"
#include "engine/Collider2D.h"
#include "script/library/InteractableComponent.h"
#include "toolkit/Sprite.h"
#include "ui/JellyButton.h"

namespace uitest {
namespace {

using engine::GameObject;
using quillon::InteractableComponent;
using quillon::JellyButton;

class LuaToInteractableTest : public WidgetScriptTest {
protected:
    // The object's name doubles as its Lua global, so it must be a valid Lua identifier for the
    // scripts to reach it.
    GameObject* Make(const char* name) {
        GameObject* go = GameObject::Create(name, panel->gameObject());
        Global(name, go);
        return go;
    }
    // Asking for the base component type matches everything on the object, so a second switch
    // added by mistake would show in the count.
    static size_t ComponentCount(const GameObject* go) {
        std::vector<engine::Component*> all;
        go->GetComponents(engine::Component::StaticType(), all);
        return all.size();
    }
};

TEST_F(LuaToInteractableTest, TheSwitchSeesTheCollidersOfItsCreationOnly) {
    GameObject* bare = Make("bare");
    const size_t before = ComponentCount(bare);
    ASSERT_EQ(Run("bare:GO_UIClickEnable()"), "");
    EXPECT_EQ(ComponentCount(bare), before + 1);
    ASSERT_NE(bare->GetComponent<InteractableComponent>(), nullptr);
    // The switch already exists from the Enable call above, so this collider comes too late to be
    // picked up.
    auto* late = bare->AddComponent<engine::BoxCollider>();
    ASSERT_EQ(Run("bare:GO_UIClickDisable()"), "");
    EXPECT_TRUE(late->enabled()) << "a collider added later is not switched";
    ASSERT_EQ(Run("bare:GO_UIClickDisable()"), "");
    // The two extra components are the switch and the late collider; the repeated Disable calls
    // added nothing.
    EXPECT_EQ(ComponentCount(bare), before + 2) << "one switch";

    GameObject* both = Make("both");
    auto* box = both->AddComponent<engine::BoxCollider>();
    auto* box2D = both->AddComponent<engine::BoxCollider2D>();
    // Both colliders are present before the first call, so this is a real choice between them and
    // not a matter of which came first to an existing switch.
    ASSERT_EQ(Run("both:GO_UIClickDisable()"), "");
    EXPECT_FALSE(box->enabled());
    EXPECT_TRUE(box2D->enabled()) << "the 3D collider is the one switched";
    EXPECT_FALSE(both->GetComponent<InteractableComponent>()->interactable());

    GameObject* flat = Make("flat");
    // With no 3D collider on the object the switch falls back to the 2D one, and the same one
    // comes back on with Enable.
    auto* only2D = flat->AddComponent<engine::BoxCollider2D>();
    ASSERT_EQ(Run("flat:GO_UIClickDisable()"), "");
    EXPECT_FALSE(only2D->enabled());
    ASSERT_EQ(Run("flat:GO_UIClickEnable()"), "");
    EXPECT_TRUE(only2D->enabled());

    EXPECT_THAT(Eval("E(Engine.GameObject.GO_UIClickEnable, 5)"), ::testing::HasSubstr("[SafeCall] : exception"));
}

TEST_F(LuaToInteractableTest, AJellyButtonFollowsAndWidgetsStandForTheirObject) {
    GameObject* go = Make("jelly");
    // The collider has to be added before the first Disable, which creates the switch; added
    // afterwards it would stay enabled.
    auto* box = go->AddComponent<engine::BoxCollider>();
    auto* button = go->AddComponent<JellyButton>();
    Global("sprite", go->AddComponent<toolkit::Sprite>());
    ASSERT_EQ(Run("sprite:Disable()"), "");
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(button->interactable());
    EXPECT_EQ(button->mState, quillon::JellyState::Disabled);
    // Here the object itself is passed to a widget class function, after the sprite was passed
    // above; both must reach the same switch, or the button would stay disabled.
    ASSERT_EQ(Run("TextureGraphic.Enable(jelly)"), "");
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(button->mState, quillon::JellyState::Normal);
}

}  // namespace
}  // namespace uitest
