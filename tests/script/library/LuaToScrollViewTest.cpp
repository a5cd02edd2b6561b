/*
 * Checks the script functions that reach a screen's pager, list or scroll view through its
 * settings. The path runs from the screen to its settings, on to the tab object, and then to a
 * component on that object or to the scroll view above it. Two fixture objects break this path
 * early, so the tests can tell a silent miss from a script error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScrollScriptFixture.h"
#include "script/library/LuaToScrollView.h"
#include "ui/VexSVSettings.h"

namespace uitest {
namespace {

using quillon::LuaToScrollView;
using quillon::VexSVSettings;

// A screen `screen` whose settings name the tab object "Tab" under the scroll view, which
// holds the pager; `plain` has no settings and `untabbed` settings without a tab object.
class LuaToScrollViewTest : public ScrollScriptTest {
protected:
    void SetUp() override {
        ScrollScriptTest::SetUp();
        MakePager();
        engine::GameObject* screen = engine::GameObject::Create("screen");
        settings = screen->AddComponent<VexSVSettings>();
        settings->tabGo = pager->transform();
        // The global `screen` is the settings component while `plain` and `untabbed` are game
        // objects, so both kinds of argument are covered.
        Global("screen", settings);
        Global("plain", engine::GameObject::Create("plain"));
        engine::GameObject* untabbed = engine::GameObject::Create("untabbed");
        untabbed->AddComponent<VexSVSettings>();
        Global("untabbed", untabbed);
    }
    VexSVSettings* settings = nullptr;
};

TEST_F(LuaToScrollViewTest, TableHoldsItsFunctionsInOrder) {
    std::vector<std::string> names;
    for (const auto& f : LuaToScrollView::Functions()) names.emplace_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SetCardSpacing", "SetScrollWheelFactor", "GetScrollEndless",
                                               "GetScrollObjects"}));
    EXPECT_EQ(Eval("Count(ScrollView)"), "4");
    EXPECT_EQ(Eval("getmetatable(ScrollView)"), "nil");
}

TEST_F(LuaToScrollViewTest, TheSettingsTabObjectHoldsThePagerOrTheList) {
    ASSERT_EQ(Run("ScrollView.SetCardSpacing(screen, 150) ScrollView.SetScrollWheelFactor(screen, 2.5)"), "");
    EXPECT_EQ(pager->spacing, 150);
    EXPECT_FLOAT_EQ(sv->scrollWheelFactor, 2.5f) << "the scroll view above the tab object";
    // J puts the number of results before the colon, so "0:" means that the setter returned
    // nothing, not nil. The values set above must survive these calls.
    ExpectCases({
        {"ScrollView.GetScrollEndless(screen) == pg", "true"},
        {"ScrollView.GetScrollObjects(screen)", "nil"},
        {"ScrollView.GetScrollEndless(plain)", "nil"},
        {"ScrollView.GetScrollEndless(untabbed)", "nil"},
        {"ScrollView.GetScrollObjects(5)", "nil"},
        {"J(ScrollView.SetScrollWheelFactor(plain, 9))", "0:"},
        {"J(ScrollView.SetCardSpacing(untabbed, 9))", "0:"},
    });
    EXPECT_FLOAT_EQ(sv->scrollWheelFactor, 2.5f);
    EXPECT_EQ(pager->spacing, 150);
    // An object without settings is passed over, but settings without a tab object raise an error
    // here, as the scroll view is looked up from that object.
    EXPECT_THAT(Eval("E(ScrollView.SetScrollWheelFactor, untabbed, 9)"),
                ::testing::HasSubstr("[SafeCall] : exception"));

    // Pointing the same settings at the list makes GetScrollObjects find it, where it gave nil
    // before.
    settings->tabGo = MakeList()->transform();
    EXPECT_EQ(Eval("ScrollView.GetScrollObjects(screen) == ls"), "true");
    ASSERT_EQ(Run("ScrollView.SetCardSpacing(screen, 60)"), "");
    EXPECT_EQ(pager->spacing, 150) << "no pager on the tab object";
}

}  // namespace
}  // namespace uitest
