/*
 * Calls the Lua functions of a text label and then looks at the C++ label, or reads the answer
 * back through Lua. The fixture publishes its objects as globals; Run executes a statement and
 * yields an empty text on success, Eval turns an expression into text, and ExpectCases checks a
 * table of such expressions. Steps within a test share one label, so a spacing or speed left by
 * one call is where the next check starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetScriptFixture.h"
#include "engine/Font.h"
#include "script/library/LuaToFontString.h"
#include "toolkit/BitmapFont.h"
#include "toolkit/Label.h"
#include "toolkit/Slider.h"
#include "toolkit/Sprite.h"
#include "toolkit/Toggle.h"
#include "toolkit/TypewriterEffect.h"

namespace uitest {
namespace {

using engine::GameObject;
using quillon::LuaToFontString;
using ::testing::HasSubstr;

// A label `l` (its object `o`), a dynamic font `font` and an object `bmp` with a bitmap font.
class LuaToFontStringTest : public WidgetScriptTest {
protected:
    // The global `bmp` is the object, while `bitmap` keeps its component: scripts hand over the
    // object as the font, and the label must end up with the component found on it.
    void SetUp() override {
        WidgetScriptTest::SetUp();
        label = Add<toolkit::Label>("l");
        Global("o", label->gameObject());
        font = engine::Object::Create<engine::Font>("font", std::vector<uint8_t>{});
        Global("font", font);
        GameObject* bmpGo = GameObject::Create("Bitmap");
        bitmap = bmpGo->AddComponent<toolkit::BitmapFont>();
        Global("bmp", bmpGo);
    }
    toolkit::Label* label = nullptr;
    engine::Font* font = nullptr;
    toolkit::BitmapFont* bitmap = nullptr;
};

TEST_F(LuaToFontStringTest, ClassHoldsItsRowsInOrder) {
    ExpectRows(
        "FontString", LuaToFontString::Rows(),
        {"SetVisible", "SetTextHeight", "SetTextSpace", "SetBitmapFont", "SetPosition", "GetPosition", "SetTextColor",
         "GetIsTypingEffect", "SetTypingEffect", "SetTypingPerSecond", "TweenUIPopScale", "text"});
    EXPECT_EQ(Eval("l.GetClassType"), "nil");
    // J writes the number of results, a colon and the results joined by `|`. SetPosition returns
    // nothing, hence `0:`; the position then reads back as x, y and a z of 0. The extra brackets
    // round pcall keep its first result, so that case asks just whether the call raises.
    ExpectCases({
        {"tostring((pcall(l.TweenUIPopScale, l)))", "true"},
        {"J(l:SetPosition(3, 4))", "0:"},
        {"J(l:GetPosition())", "3:3|4|0"},
    });
}

TEST_F(LuaToFontStringTest, SizeSpacingFontsAndColourAreCheckedThenSet) {
    // The height is cut to a whole number, not rounded: 23.9 gives 23.
    ASSERT_EQ(Run("l:SetTextHeight(23.9)"), "");
    EXPECT_EQ(label->fontSize(), 23);
    // Both spacings start away from 0, otherwise the reset would not show.
    label->set_spacingX(4);
    label->set_spacingY(5);
    ASSERT_EQ(Run("l:SetTextSpace(font)"), "");
    EXPECT_EQ(label->trueTypeFont(), font);
    EXPECT_EQ(label->spacingX(), 0) << "a spacing not given is reset";
    EXPECT_EQ(label->spacingY(), 0);
    ASSERT_EQ(Run("l:SetTextSpace(font, 3, '4')"), "");
    EXPECT_EQ(label->spacingX(), 3);
    EXPECT_EQ(label->spacingY(), 4);
    // The 3 and 4 of the previous call must survive, whereas SetTextSpace above put missing
    // spacings back to 0. The later 7 replaces x alone.
    ASSERT_EQ(Run("l:SetBitmapFont(bmp)"), "");
    EXPECT_EQ(label->bitmapFont(), bitmap);
    EXPECT_EQ(label->spacingX(), 3) << "a spacing not given stays";
    EXPECT_EQ(label->spacingY(), 4);
    ASSERT_EQ(Run("l:SetBitmapFont(bmp, 7)"), "");
    EXPECT_EQ(label->spacingX(), 7);
    EXPECT_EQ(label->spacingY(), 4);
    ASSERT_EQ(Run("l:SetTextColor(Color(1, 0, 0))"), "");
    EXPECT_EQ(label->color(), (engine::Color{1, 0, 0, 1}));

    const std::string invalid = "invalid arguments to method: FontString:";
    ExpectCases({
        // The count comes first, then the kinds of the label and of argument 2.
        {"E(l.SetTextHeight, l, 1, 2)", "Usage: SetTextHeight(\"fontHeight\")"},
        {"E(l.SetTextHeight, 5)", "Usage: SetTextHeight(\"fontHeight\")"},
        {"E(l.SetTextHeight, 5, 10)", invalid + "SetTextHeight"},
        {"E(l.SetTextHeight, l, 'big')", invalid + "SetTextHeight"},
        {"E(l.SetTextSpace, l, 5)", invalid + "SetTextSpace"},
        {"E(l.SetTextSpace, o, font)", invalid + "SetTextSpace"},
        {"E(l.SetBitmapFont, l, font)", invalid + "SetBitmapFont"},
        {"E(l.SetBitmapFont, l, l)", invalid + "SetBitmapFont"},
        {"E(l.SetTextColor, l)", "Usage: SetTextColor(\"textColor\")"},
        {"E(l.SetTextColor, l, 5)", invalid + "SetTextColor"},
        {"E(l.SetTextColor, l, {r = 1})", invalid + "SetTextColor"},
    });
    // The last good values still stand, so a refused height or colour changes nothing.
    EXPECT_EQ(label->fontSize(), 23);
    EXPECT_EQ(label->color(), (engine::Color{1, 0, 0, 1}));
}

TEST_F(LuaToFontStringTest, TypingRestartsFinishesAndChangesSpeed) {
    auto* typing = label->gameObject()->AddComponent<toolkit::TypewriterEffect>();
    typing->charsPerSecond = 60;
    // The text goes in before ResetToBeginning so that the typing runs over it; Step(3) then
    // brings out three characters at 60 a second.
    label->set_text("hello world");
    typing->ResetToBeginning();
    Step(3);
    EXPECT_EQ(label->text(), "hel");
    EXPECT_EQ(Eval("l:GetIsTypingEffect()"), "true");
    ASSERT_EQ(Run("l:SetTypingEffect(false)"), "");
    EXPECT_EQ(label->text(), "hello world");
    EXPECT_EQ(Eval("o:GO_GetFontString():GetIsTypingEffect()"), "false");
    // 0 is no boolean: the typing starts again.
    ASSERT_EQ(Run("l:SetTypingEffect(0)"), "");
    EXPECT_EQ(label->text(), "");
    EXPECT_TRUE(typing->isActive());
    // The run restarted by 0 is still going and the label is empty. Changing the speed ends that
    // run, shows the full text and stores 12 without starting to type again.
    ASSERT_EQ(Run("l:SetTypingPerSecond(12)"), "");
    EXPECT_EQ(typing->charsPerSecond, 12);
    EXPECT_FALSE(typing->isActive());
    EXPECT_EQ(label->text(), "hello world");
    ASSERT_EQ(Run("l:SetTypingEffect()"), "");
    EXPECT_TRUE(typing->isActive());

    // Without the effect, or without an object, nothing happens.
    Global("plain", Add<toolkit::Label>("plain"));
    // A bad label is passed over quietly here, where the setters of size and font raise an error.
    // GetIsTypingEffect still gives one result, false.
    ExpectCases({
        {"J(plain:SetTypingEffect(false))", "0:"},
        {"J(plain:SetTypingPerSecond(5))", "0:"},
        {"J(plain:GetIsTypingEffect())", "1:false"},
        {"FontString.GetIsTypingEffect(nil)", "false"},
        {"J(FontString.SetTypingEffect(5))", "0:"},
    });
}

TEST_F(LuaToFontStringTest, TextReadsWhatWasWritten) {
    // Assignment is a statement in Lua, so each write sits in a function that Eval can call. A
    // number is kept as its text; a table empties the label. The setter is element 2 of `text` in
    // the class metatable, and calling it from there allows a self that is not a label.
    ExpectCases({
        {"(function() l.text = 'hi' return l.text end)()", "hi"},
        {"(function() l.text = 12 return l.text end)()", "12"},
        {"(function() l.text = {} return '[' .. l.text .. ']' end)()", "[]"},
        {"E(function() FontString.text = 'x' end)", "Unknown member name text"},
        {"E(getmetatable(FontString).text[2], 5, 'text', 'x')", "Attempt to index text on a nil value"},
        {"E(getmetatable(FontString).text[2], o, 'text', 'x')", "Attempt to index text on a nil value"},
        {"FontString.text", "nil"},
    });
    EXPECT_EQ(label->text(), "");
}

// Children "a" (with a grandchild "b" that has a label) and "2" (a label, a sprite and a
// slider) under `p`, which has a label of its own.
TEST_F(LuaToFontStringTest, FindersTakeAnIndexAPathOrTheObject) {
    GameObject* p = label->gameObject();
    GameObject* a = GameObject::Create("a", p);
    Global("b", GameObject::Create("b", a)->AddComponent<toolkit::Label>());
    GameObject* two = GameObject::Create("2", p);
    Global("two", two->AddComponent<toolkit::Label>());
    Global("sprite", two->AddComponent<toolkit::Sprite>());
    Global("slider", two->AddComponent<toolkit::Slider>());
    Global("toggle", p->AddComponent<toolkit::Toggle>());
    // nil, true or no argument mean the object itself. A number is a child index cut towards zero:
    // 1.9 finds index 1, the child named `2`, and -0.5 becomes 0. Index 0 is `a`, which has no
    // label of its own, and the one on `b` below it is not looked for. Index 2 lies past the last
    // child. A string is a name or path.
    ExpectCases({
        {"o:GO_GetFontString() == l", "true"},
        {"o:GO_GetFontString(nil) == l", "true"},
        {"o:GO_GetFontString(true) == l", "true"},
        {"o:GO_GetFontString(2)", "nil"},
        {"o:GO_GetFontString(1.9) == two", "true"},
        {"o:GO_GetFontString(0)", "nil"},
        {"o:GO_GetFontString(-0.5)", "nil"},
        {"o:GO_GetFontString('2') == two", "true"},
        {"o:GO_GetFontString('a/b') == b", "true"},
        {"o:GO_GetFontString('a/c')", "nil"},
        {"o:GO_GetFontString('')", "nil"},
        {"o:GO_GetUITexture('2') == sprite", "true"},
        {"o:GO_GetUITexture()", "nil"},
        {"o:GO_GetUISlider(1) == slider", "true"},
        // A widget handle stands for its object.
        {"toggle:GetFontString('a/b') == b", "true"},
        {"toggle:GetTexture(1) == sprite", "true"},
        {"E(o.GO_GetFontString, nil)", "Cann't find text arguments: Component:GetFontString"},
        {"E(o.GO_GetUITexture, 5, 0)", "Cann't find texture arguments: GameObject:GetTexture"},
        {"E(o.GO_GetUISlider, nil)", "Cann't find texture arguments: GameObject:GetSlider"},
    });
    // -1 stays negative after the cut and raises in each finder, while the index past the end gave
    // nil.
    for (const char* finder : {"GO_GetFontString", "GO_GetUITexture", "GO_GetUISlider"}) {
        EXPECT_THAT(Eval(std::string("E(o.") + finder + ", o, -1)"), HasSubstr("[SafeCall] : exception")) << finder;
    }
}

TEST_F(LuaToFontStringTest, LeftPadIsTheWidthOfTheWidgetsUnderTheObject) {
    // With both widgets centred on their positions, the label spans -50 to 50 and the sprite, 50
    // wide at x = 100, spans 75 to 125. Together they reach from -50 to 125, which is 175. Called
    // on 5, the function answers 0 without an error.
    label->SetDimensions(100, 20);
    auto* wide = GameObject::Create("wide", label->gameObject())->AddComponent<toolkit::Sprite>();
    wide->SetDimensions(50, 10);
    wide->transform()->set_localPosition({100, 0, 0});
    ExpectCases({
        {"o:GO_GetUILeftPad()", "175"},
        {"Engine.GameObject.GO_GetUILeftPad(5)", "0"},
    });
}

}  // namespace
}  // namespace uitest
