/*
 * Checks the Lua functions of a UI frame: events, strata, level, showing and hiding. Scripts call
 * them on the global `f`, and the effect is read back through Lua or from the frame's panel
 * depths, local z and fade time. Strata and level both end up in the depths, while Show and Hide
 * act on z, so one test can go through both groups without one disturbing the other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiScriptFixture.h"
#include "engine/Camera.h"
#include "script/library/LuaToFrame.h"
#include "toolkit/Panel.h"
#include "ui/LuaCSFrame.h"

namespace uitest {
namespace {

using quillon::LuaCSFrame;
using quillon::LuaToFrame;
using quillon::OrlUI2DParent;
using Calls = std::vector<std::string>;

// A frame "F" with panels authored at depths 0 and 2, as the global `f`.
class LuaToFrameTest : public UiScriptTest {
protected:
    // `calls` is emptied last, so that a test sees only what is recorded after the frame was made.
    // A failed ASSERT_NE ends SetUp, and GoogleTest then skips the test body, which would use the
    // null frame.
    void SetUp() override {
        UiScriptTest::SetUp();
        frame = OrlUI2DParent::GetOrCreateFrame("F", FrameTemplate("frame", {0, 2}));
        ASSERT_NE(frame, nullptr);
        Global("f", frame);
        Global("obj", engine::GameObject::Create("NotAFrame"));
        calls.clear();
    }
    std::vector<int> Depths() {
        std::vector<toolkit::Panel*> panels;
        frame->gameObject()->GetComponentsInChildren(panels, true);
        std::vector<int> out;
        for (const toolkit::Panel* p : panels) out.push_back(p->depth());
        return out;
    }
    float Z() const { return frame->transform()->localPosition().z; }

    LuaCSFrame* frame = nullptr;
};

TEST_F(LuaToFrameTest, ClassHoldsTheFunctionsInOrderOnTheComponentBase) {
    std::vector<std::string> names;
    for (const auto& fn : LuaToFrame::Functions()) names.emplace_back(fn.name);
    EXPECT_EQ(names, (std::vector<std::string>{"RegisterEvent", "UnregisterEvent", "GetName", "GetFrameStrata",
                                               "SetFrameStrata", "SetFrameLevel", "GetFrameLevel", "Hide", "Show",
                                               "IsShown"}));
    for (const std::string& n : names) EXPECT_EQ(Eval("type(f." + n + ")"), "function") << n;
    EXPECT_EQ(Eval("f.GetClassType"), "nil");
    // Two metatable steps lead from LuaCSFrame to its base, which must be the very table the
    // registry holds for Engine.Component, not a copy.
    EXPECT_EQ(Eval("getmetatable(getmetatable(LuaCSFrame)) == debug.getregistry()['Engine.Component']"), "true");
    EXPECT_EQ(Eval("f:GetName()"), "F");
    EXPECT_EQ(Eval("E(f.GetName, f, 1)"), "Usage: GetName()");
}

TEST_F(LuaToFrameTest, StrataLevelShowAndHide) {
    // Strata 0, never set: its decimal text.
    EXPECT_EQ(Eval("f:GetFrameStrata()"), "0");
    EXPECT_EQ(Eval("f:GetFrameLevel()"), "0");
    EXPECT_EQ(Depths(), (std::vector<int>{0, 2}));
    // Strata names are case-sensitive: 'dialog' raises and leaves strata and depths as they were.
    EXPECT_THAT(Eval("E(f.SetFrameStrata, f, 'dialog')"), ::testing::HasSubstr("[SafeCall] : exception"));
    EXPECT_EQ(Eval("f:GetFrameStrata()"), "0");
    EXPECT_EQ(Depths(), (std::vector<int>{0, 2}));
    // DIALOG adds 500 to the authored depths 0 and 2, giving 500 and 502, and level 3 then adds 3
    // on top. Each change works from the authored depths, as the fall from 503 back to 500 shows,
    // so the gap of 2 between the panels stays.
    ASSERT_EQ(Run("f:SetFrameStrata('DIALOG')"), "");
    EXPECT_EQ(Eval("f:GetFrameStrata()"), "DIALOG");
    EXPECT_EQ(Depths(), (std::vector<int>{500, 502}));
    ASSERT_EQ(Run("f:SetFrameLevel(3)"), "");
    EXPECT_EQ(Eval("f:GetFrameLevel()"), "3");
    EXPECT_EQ(Depths(), (std::vector<int>{503, 505}));
    ASSERT_EQ(Run("f:SetFrameLevel('x')"), "");
    EXPECT_EQ(Depths(), (std::vector<int>{500, 502})) << "a non-number reads as 0";
    for (const char* name : {"BACKGROUND", "LOW", "MEDIUM", "HIGH", "FULLSCREEN"}) {
        ASSERT_EQ(Run(std::string("f:SetFrameStrata('") + name + "')"), "");
        EXPECT_EQ(Eval("f:GetFrameStrata()"), name);
    }

    // A new frame starts at the back.
    EXPECT_EQ(Eval("f:IsShown()"), "false");
    ASSERT_EQ(Run("f:Show()"), "");
    EXPECT_EQ(Eval("f:IsShown()"), "true");
    EXPECT_EQ(Z(), 0);
    ASSERT_EQ(Run("f:Hide()"), "");
    EXPECT_EQ(Eval("f:IsShown()"), "false");
    // The UI root's active height (1280) times the camera's far clip plus one (11), halved.
    EXPECT_FLOAT_EQ(Z(), 1280 * 11 / 2.0f);
    EXPECT_EQ(frame->GetFadeTime(), kNow);
    // The argument takes the place of the 11 used by Hide: 1 * 1280 / 2 = 640, where hiding
    // reached 7040. Show also replaces the time of hiding with kInFront. A text that is no number
    // counts as 0.
    ASSERT_EQ(Run("f:Show(1)"), "");
    EXPECT_FLOAT_EQ(Z(), 640);
    EXPECT_EQ(frame->GetFadeTime(), LuaCSFrame::kInFront);
    ASSERT_EQ(Run("f:Show('x')"), "");
    EXPECT_FLOAT_EQ(Z(), 0);
    OrlUI2DParent::ParentCanvas.reset();
    ASSERT_EQ(Run("f:Show(1)"), "");
    EXPECT_FLOAT_EQ(Z(), 320) << "640 high without a UI root";
}

TEST_F(LuaToFrameTest, EventsAreRegisteredOnceAndUnregisteredQuietly) {
    // The second registration adds no second delivery, so the single UnregisterEvent further down
    // is enough to end it.
    ASSERT_EQ(Run("f:RegisterEvent('E') f:RegisterEvent('E')"), "");
    OrlUI2DParent::CallOnEvent("E");
    EXPECT_EQ(calls, (Calls{"F:E"}));
    // An event name that was not registered is dropped without an error, and the number 7 is
    // registered under its text, so CallOnEvent("7") reaches it.
    ASSERT_EQ(Run("f:UnregisterEvent('nobody') f:RegisterEvent(7)"), "");
    calls.clear();
    OrlUI2DParent::CallOnEvent("E");
    OrlUI2DParent::CallOnEvent("7");
    EXPECT_EQ(calls, (Calls{"F:E", "F:7"}));
    ASSERT_EQ(Run("f:UnregisterEvent('E')"), "");
    calls.clear();
    OrlUI2DParent::CallOnEvent("E");
    EXPECT_TRUE(calls.empty());
    EXPECT_THAT(Eval("E(f.RegisterEvent, f, nil)"), ::testing::HasSubstr("[SafeCall] : exception"));
}

TEST_F(LuaToFrameTest, EveryFunctionChecksItsCountFirstThenTheFrame) {
    struct Case {
        const char* function;
        const char* wrongCount;  // arguments after the frame; nullptr: no count check
        const char* usage;
        const char* notAFrame;  // the whole call on a non-frame
    };
    // An empty wrongCount passes the frame alone, too few for a function that wants one argument;
    // the other texts pass one argument too many.
    const Case cases[] = {
        {"RegisterEvent", "", "Usage: RegisterEvent(\"event\")", "obj, 'E'"},
        {"UnregisterEvent", "'E', 1", "Usage: UnregisterEvent(\"event\")", "obj, 'E'"},
        {"GetFrameStrata", nullptr, nullptr, "obj"},
        {"SetFrameStrata", "", "Usage: SetFrameStrata(\"Strata\")", "obj, 'LOW'"},
        {"SetFrameLevel", "1, 2", "Usage: SetFrameLevel(\"frameLevel\")", "obj, 1"},
        {"GetFrameLevel", nullptr, nullptr, "obj"},
        {"Hide", "1", "Usage: Hide()", "obj"},
        {"Show", nullptr, nullptr, "obj, 1"},
        {"IsShown", "1", "Usage: IsShown()", "obj"},
    };
    for (const Case& c : cases) {
        // The function is taken from the class table with a dot, so that the first argument can be
        // something other than a frame.
        const std::string fn = std::string("LuaCSFrame.") + c.function;
        if (c.wrongCount) {
            const std::string more = *c.wrongCount ? std::string(", ") + c.wrongCount : "";
            EXPECT_EQ(Eval("E(" + fn + ", f" + more + ")"), c.usage) << c.function;
            // The count comes before the kind: a non-frame with a wrong count.
            EXPECT_EQ(Eval("E(" + fn + ", 5" + more + ")"), c.usage) << c.function;
        }
        EXPECT_EQ(Eval("E(" + fn + ", " + c.notAFrame + ")"),
                  std::string("invalid arguments to method: Frame:") + c.function)
            << c.function;
    }
    // GetName words its refusal of a wrong self differently from the functions in the table, so it
    // is checked apart.
    EXPECT_EQ(Eval("E(LuaCSFrame.GetName, f, 1)"), "Usage: GetName()");
    EXPECT_EQ(Eval("E(LuaCSFrame.GetName, 5)"), "invalid self to method: LuaToScriptObject:GetName");
    // Nothing changed on the way.
    EXPECT_EQ(Eval("f:GetFrameStrata()"), "0");
    EXPECT_EQ(Eval("f:IsShown()"), "false");
}

}  // namespace
}  // namespace uitest
