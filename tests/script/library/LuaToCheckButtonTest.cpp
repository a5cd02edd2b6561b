/*
 * Evaluates short script expressions against a toggle and compares the results, or the error
 * messages, as text. The set-up builds the objects anew for each test and makes them reachable
 * from scripts. State is then changed on one side, script or C++, and often read back on the
 * other, so a row must act on the real components.
 */
#include <gtest/gtest.h>

#include <string>

#include "WidgetScriptFixture.h"
#include "engine/Collider.h"
#include "script/library/LuaToCheckButton.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "toolkit/Toggle.h"
#include "ui/LazyTexture.h"

namespace uitest {
namespace {

using engine::GameObject;
using quillon::LuaToCheckButton;

// A toggle `t` with a box collider, whose checked widget is the sprite `mark`, and a label `l`.
class LuaToCheckButtonTest : public WidgetScriptTest {
protected:
    void SetUp() override {
        WidgetScriptTest::SetUp();
        toggle = Add<toolkit::Toggle>("t");
        box = toggle->gameObject()->AddComponent<engine::BoxCollider>();
        auto* mark = GameObject::Create("mark", toggle->gameObject())->AddComponent<toolkit::Sprite>();
        toggle->activeSprite = mark;
        // Made with Create rather than Add, so it needs its own global before scripts can compare
        // a returned sprite with it.
        Global("mark", mark);
        // Serves as the receiver of the wrong type in the error cases.
        Add<toolkit::Label>("l");
    }
    toolkit::Toggle* toggle = nullptr;
    engine::BoxCollider* box = nullptr;
};

TEST_F(LuaToCheckButtonTest, ClassHoldsItsRowsInOrder) {
    ExpectRows("CheckButton", LuaToCheckButton::Rows(),
               {"GetChecked", "SetChecked", "GetCheckedTexture", "Enable", "Disable", "SetVisible", "SetScript",
                "GetScript", "GetFontString", "GetTexture", "GetLazyTexture", "GO_index", "GO_depth"});
    // The child is found by its object name, and the global of the same name lets the script check
    // that it is the same component.
    Global("lazy", GameObject::Create("lazy", toggle->gameObject())->AddComponent<quillon::LazyTexture>());
    // GO_depth reads the z of the collider's centre, so 4 here comes back as "4".
    box->set_center({0, 0, 4});
    ExpectCases({
        {"t:GetLazyTexture('lazy') == lazy", "true"},
        {"t:GetTexture(0) == mark", "true"},
        {"t.GO_depth", "4"},
        {"(function() t.GO_index = 7 return t.GO_index end)()", "7"},
    });
}

TEST_F(LuaToCheckButtonTest, ValueCheckedSpriteAndSwitch) {
    // The cases share one toggle and run in order: its value goes false, true, false, true, so a
    // setter that did nothing would be noticed.
    ExpectCases({
        {"t:GetChecked()", "false"},
        // 0 is a true value in scripts.
        {"(function() t:SetChecked(0) return t:GetChecked() end)()", "true"},
        {"(function() t:SetChecked() return t:GetChecked() end)()", "false"},
        {"(function() t:SetChecked('') return t:GetChecked() end)()", "true"},
        {"t:GetCheckedTexture() == mark", "true"},
    });
    // The switch shows in the collider's enabled flag. Disable goes first because the collider
    // starts enabled.
    ASSERT_EQ(Run("t:Disable()"), "");
    EXPECT_FALSE(box->enabled());
    ASSERT_EQ(Run("t:Enable()"), "");
    EXPECT_TRUE(box->enabled());

    // The checked widget may be something other than a sprite; the getter then gives nil instead
    // of raising an error.
    auto* word = GameObject::Create("word", toggle->gameObject())->AddComponent<toolkit::Label>();
    toggle->activeSprite = word;
    EXPECT_EQ(Eval("t:GetCheckedTexture()"), "nil") << "a label is no sprite";
}

TEST_F(LuaToCheckButtonTest, CountComesFirstThenTheToggle) {
    const std::string invalid = "invalid arguments to method: CheckButton:";
    // Methods are taken with a dot so that the receiver can be passed by hand. With both a label
    // and an extra argument, GetChecked reports its usage, which shows that the count is tested
    // before the receiver.
    ExpectCases({
        {"E(t.GetChecked, t, 1)", "Usage: GetChecked()"},
        {"E(t.GetChecked, l, 1)", "Usage: GetChecked()"},
        {"E(t.GetChecked, l)", invalid + "GetChecked"},
        {"E(t.SetChecked, l, true)", invalid + "SetChecked"},
        {"E(t.GetCheckedTexture, t, 1)", "Usage: GetCheckedTexture()"},
        {"E(t.GetCheckedTexture, 5)", invalid + "GetCheckedTexture"},
        {"E(t.Enable, t, 1)", "Usage: Enable(\"void\")"},
        {"E(t.Enable, l)", invalid + "Enable"},
        {"E(t.Disable)", "Usage: Disable(\"void\")"},
        {"E(t.Disable, l)", invalid + "Disable"},
        {"t:GetChecked()", "false"},
    });
    // The refused Disable calls must not have switched the collider off.
    EXPECT_TRUE(box->enabled());
}

}  // namespace
}  // namespace uitest
