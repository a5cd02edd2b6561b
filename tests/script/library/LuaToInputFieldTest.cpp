/*
 * Exercises the InputField binding: its text property, its label lookup and the switch that turns
 * the input's colliders on and off. Scripts act on the globals `i` and `shown`, and the tests then
 * look at the colliders through the fixture's pointers. The error cases fix the order in which
 * arguments are checked, which scripts can see in the message they get.
 */
#include <gtest/gtest.h>

#include <string>

#include "WidgetScriptFixture.h"
#include "engine/Collider.h"
#include "engine/Collider2D.h"
#include "script/library/LuaToInputField.h"
#include "toolkit/Label.h"
#include "toolkit/TextInput.h"

namespace uitest {
namespace {

using engine::GameObject;
using quillon::LuaToInputField;

// An input `i` with 3D and 2D colliders, showing its value on the label `shown`.
class LuaToInputFieldTest : public WidgetScriptTest {
protected:
    void SetUp() override {
        WidgetScriptTest::SetUp();
        input = Add<toolkit::TextInput>("i");
        // Both kinds of collider sit on the input's own object, so the tests can show that one
        // Enable or Disable call switches the two together.
        box = input->gameObject()->AddComponent<engine::BoxCollider>();
        box2D = input->gameObject()->AddComponent<engine::BoxCollider2D>();
        // The label is a child of the input and is also its value label, so GetTextField and
        // GetFontString('shown') must both lead to this same object.
        input->label = GameObject::Create("shown", input->gameObject())->AddComponent<toolkit::Label>();
        Global("shown", input->label.get());
    }
    toolkit::TextInput* input = nullptr;
    engine::BoxCollider* box = nullptr;
    engine::BoxCollider2D* box2D = nullptr;
};

TEST_F(LuaToInputFieldTest, ClassHoldsItsRowsInOrder) {
    ExpectRows("InputField", LuaToInputField::Rows(),
               {"GetTextField", "Enable", "Disable", "SetVisible", "SetScript", "GetScript", "GetFontString",
                "GetTexture", "text"});
    EXPECT_EQ(Eval("i:GetFontString('shown') == shown"), "true");
}

TEST_F(LuaToInputFieldTest, TextLabelAndSwitch) {
    // Assigned values are turned into text: 5 reads back as "5", while false reads back as an
    // empty string, made visible by the brackets.
    ExpectCases({
        {"i:GetTextField() == shown", "true"},
        {"(function() i.text = 'abc' return i.text end)()", "abc"},
        {"(function() i.text = 5 return i.text end)()", "5"},
        {"(function() i.text = false return '[' .. i.text .. ']' end)()", "[]"},
    });
    ASSERT_EQ(Run("i:Disable()"), "");
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(box2D->enabled());
    ASSERT_EQ(Run("i:Enable()"), "");
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(box2D->enabled());
}

TEST_F(LuaToInputFieldTest, CountComesFirstThenTheInput) {
    const std::string invalid = "invalid arguments to method: InputField";
    // Disable(shown, 1) has both a wrong count and a wrong receiver and answers with the usage
    // text, which proves the count is checked first. The text getter is taken raw from the
    // metatable so that it can be given a label instead of an input.
    ExpectCases({
        {"E(i.GetTextField, shown)", invalid + ":GetTextField"},
        {"E(i.Enable, i, 1)", "Usage: Enable(\"void\")"},
        {"E(i.Enable, shown)", invalid + ":Enable"},
        {"E(i.Disable, shown, 1)", "Usage: Disable(\"void\")"},
        {"E(i.Disable, shown)", invalid + ":Disable"},
        {"E(getmetatable(InputField).text[1], shown)", invalid + ".text"},
        {"E(function() InputField.text = 'x' end)", invalid + ".text"},
    });
    // The refused Disable calls must have stopped before touching the collider.
    EXPECT_TRUE(box->enabled());
}

}  // namespace
}  // namespace uitest
