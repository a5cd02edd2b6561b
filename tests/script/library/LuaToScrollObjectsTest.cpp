/*
 * Drives a scroll list from Lua text and checks the result on the C++ object, so the script class
 * and the list behind it are tested together. The fixture builds the list `ls`; the tests run
 * script lines through Run or Eval and then read the list's position, callbacks or reference
 * count. Drag functions are followed from assignment through calls, replacement and errors to the
 * list's destruction. Run returns an empty string on success, which is why script lines are
 * asserted against "".
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ScrollScriptFixture.h"
#include "script/library/LuaToScrollObjects.h"
#include "support/LogCapture.h"
#include "toolkit/Label.h"

namespace uitest {
namespace {

using quillon::LuaToScrollObjects;
using ::testing::HasSubstr;

// A list `ls` after Init and a label `l`; On(name) makes a function that logs the name to `got`.
class LuaToScrollObjectsTest : public ScrollScriptTest {
protected:
    void SetUp() override {
        ScrollScriptTest::SetUp();
        // The script line below calls ls:Init(), so the list must exist before it runs. A fatal
        // failure here keeps the test body from running.
        MakeList();
        Add<toolkit::Label>("l");
        ASSERT_EQ(Run("ls:Init() got = '' function On(name) return function() got = got .. ' ' .. name end end"), "");
    }
    // A whole drag as the scroll view reports it to the list.
    void Drag() {
        list->OnDragStarted();
        list->OnDragScroll({0, 5, 0});
        list->OnDragFinished();
    }
};

TEST_F(LuaToScrollObjectsTest, ClassHoldsItsRowsInOrder) {
    ExpectRows(
        "ScrollObjects", LuaToScrollObjects::Rows(),
        {"GetClassType", "Init", "ResetPosition", "RepositionNow", "ConstrainOffset", "SetRestrictBounds",
         "RestrainScroll", "OnDragWithinBounds", "OnDragWhenFinished", "OnDragWhenStarted", "OnDragAfterRecycle"});
    EXPECT_EQ(Eval("tostring(ls:GetClassType())"), "VexUIScrollObjects");
}

TEST_F(LuaToScrollObjectsTest, DragFunctionsAreCalledOwnedAndReleased) {
    // Counts are compared with this baseline, since the fixture's own script may hold references
    // already.
    const int before = LiveReferences();
    ASSERT_EQ(Run(R"(
        ls.OnDragWhenStarted = On('started')
        ls.OnDragWithinBounds = On('step')
        ls.OnDragWhenFinished = On('finished')
        ls.OnDragAfterRecycle = On('recycled')
    )"),
              "");
    EXPECT_EQ(LiveReferences(), before + 4);
    Drag();
    EXPECT_EQ(Eval("got"), " started step finished") << "the recycle function is kept, never called";
    ASSERT_NE(list->callbackFunc.Find("OnDragAfterRecycle"), nullptr);

    // One function goes and one is swapped, so 4 - 1 - 1 + 1 leaves 3. Emptying `got` keeps the
    // first drag out of the next comparison.
    ASSERT_EQ(Run("got = '' ls.OnDragWhenStarted = nil ls.OnDragWithinBounds = On('step2')"), "");
    EXPECT_EQ(LiveReferences(), before + 3) << "cleared and replaced functions are released at once";
    EXPECT_FALSE(list->onDragWhenStarted);
    Drag();
    EXPECT_EQ(Eval("got"), " step2 finished");

    ASSERT_EQ(Run("ls.OnDragWhenFinished = function() error('list broke') end"), "");
    {
        testsupport::LogCapture log;
        // The script error stops inside the list: OnDragFinished returns normally and the message
        // is found in the log.
        list->OnDragFinished();
        EXPECT_TRUE(log.Has("[PCall error]")) << log.Dump();
    }
    // Destroying at once, not at the end of a frame, lets the count be read on the next line.
    engine::Object::DestroyImmediate(list->gameObject());
    EXPECT_EQ(LiveReferences(), before) << "the list releases its functions when it goes";
}

TEST_F(LuaToScrollObjectsTest, PlacementRowsMoveTheListInsideItsClip) {
    const engine::Vector3 base = list->transform()->localPosition();
    // Rows are counted from 0 and lie 60 apart, so bringing row 1 to the base lifts the list by 1
    // × 60.
    ASSERT_EQ(Run("ls:RestrainScroll(1)"), "");
    EXPECT_FLOAT_EQ(list->transform()->localPosition().y, base.y + 60) << "row 1 sits at the base";
    ASSERT_EQ(Run("ls:ResetPosition()"), "");
    EXPECT_EQ(list->transform()->localPosition(), base);
    list->transform()->set_localPosition({0, 500, 0});
    // The list was moved directly, so the scroll view has to drop its old bounds before the offset
    // is computed. The top then sticks out by 525 - 200 = 325, hence -325 in y.
    sv->InvalidateBounds();
    // Rows from 355 to 525 in a clip up to 200.
    EXPECT_EQ(Eval("V(ls:ConstrainOffset())"), "0,-325,0");
    ASSERT_EQ(Run("ls:SetRestrictBounds(true)"), "");
    EXPECT_EQ(Eval("V(ls:ConstrainOffset())"), "0,0,0");
    // The rows, 60 apart, are stacked by their heights.
    ASSERT_EQ(Run("ls:RepositionNow()"), "");
    // The rows span 525 - 355 = 170, two gaps of 60 plus a height of 50, so stacking by height
    // puts the second at -50 and the third at -100.
    EXPECT_FLOAT_EQ(list->transform()->GetChild(1)->localPosition().y, -50);
    EXPECT_FLOAT_EQ(list->transform()->GetChild(2)->localPosition().y, -100);
}

TEST_F(LuaToScrollObjectsTest, CheckedRowsNameTheirRowAndTheOthersNeedAList) {
    const std::string invalid = "invalid arguments to method: ScrollObjects.";
    // Entry 2 of a field's row is its setter, called with object, key and value. Taking it
    // straight from the metatable lets the test pass a label as the object, which an assignment on
    // `ls` could not do.
    ExpectCases({
        {"E(ls.ConstrainOffset, l)", invalid + "ConstraitOffset"},
        {"E(getmetatable(ScrollObjects).OnDragWithinBounds[2], l, 'x', nil)", invalid + "OnDragWithinBounds"},
        {"E(getmetatable(ScrollObjects).OnDragWhenFinished[2], l, 'x', nil)", invalid + "OnDragWhenFinished"},
        {"E(getmetatable(ScrollObjects).OnDragWhenStarted[2], l, 'x', nil)", invalid + "OnDragWhenStarted"},
        {"E(getmetatable(ScrollObjects).OnDragAfterRecycle[2], l, 'x', nil)", invalid + "OnDragAfterRecycle"},
        {"E(function() ls.OnDragWhenStarted = 5 end)", "Converter : bad function"},
    });
    // These rows fail without naming themselves, so the general exception text is what is checked.
    for (const char* call : {"ScrollObjects.Init(l)", "ScrollObjects.RestrainScroll(nil, 0)"}) {
        EXPECT_THAT(Eval(std::string("E(function() ") + call + " end)"), HasSubstr("[SafeCall] : exception")) << call;
    }
}

}  // namespace
}  // namespace uitest
