/*
 * Exercises the script side of an endless pager: its table of rows, its settings, its slots and
 * the function told about page changes. Scripts act on `pg`, and the tests compare the result with
 * the C++ pager and scroll surface. The page function is owned by the pager, so reference counts
 * are followed from the first assignment until the pager is destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ScrollScriptFixture.h"
#include "script/library/LuaToScrollEndless.h"
#include "support/LogCapture.h"
#include "toolkit/Label.h"
#include "ui/ScrollSurface.h"

namespace uitest {
namespace {

using quillon::LuaToScrollEndless;
using ::testing::HasSubstr;

// A pager `pg` and a label `l`; the functions f and g log the pages they get to `pages`.
class LuaToScrollEndlessTest : public ScrollScriptTest {
protected:
    void SetUp() override {
        ScrollScriptTest::SetUp();
        MakePager();
        // The label serves as an object of the wrong type for calls that expect a pager.
        Add<toolkit::Label>("l");
        // `pages` is not cleared between steps, so each expected text contains the earlier calls
        // too.
        ASSERT_EQ(Run(R"(
            pages = ''
            function f(page) pages = pages .. ' f' .. page end
            function g(page) pages = pages .. ' g' .. page end
        )"),
                  "");
    }
};

TEST_F(LuaToScrollEndlessTest, ClassHoldsItsRowsInOrder) {
    ExpectRows(
        "ScrollEndless", LuaToScrollEndless::Rows(),
        {"GetClassType", "Init", "ResetPosition", "GetTab", "SetCapacity", "SetDragScroll", "SetDragMomentum",
         "SetCenterOnIndex", "SetCenterOnChild", "SetGapOnSurface", "RestrainScroll", "GO_capa", "OnDragingPage"});
    EXPECT_EQ(Eval("tostring(pg:GetClassType())"), "VexUIScrollEndless");
}

TEST_F(LuaToScrollEndlessTest, InitReplacesAnEarlierGapAndTheSlotsComeAsAZeroBasedArray) {
    ASSERT_EQ(Run("pg:SetGapOnSurface(5)"), "");
    EXPECT_EQ(pager->GapOnSurf(), 5);
    // Init works the gap out anew, 100 / 8 = 12.5 rounded up to 13, so a script has to set its own
    // gap after Init, as the next line does.
    ASSERT_EQ(Run("pg:Init()"), "");
    EXPECT_EQ(pager->GapOnSurf(), 13) << "ceil(100 / 8)";
    ASSERT_EQ(Run("pg:SetGapOnSurface(5) pg:SetCapacity(4) pg:SetCenterOnChild(true) pg:SetDragMomentum(7)"), "");
    EXPECT_EQ(pager->GapOnSurf(), 5);
    EXPECT_TRUE(pager->centerOnChild());
    EXPECT_FLOAT_EQ(sv->momentumAmount, 7);
    // There are five slots for a capacity of 4, so pages 0 to 3 fill four of them and the last,
    // with index 4, is switched off.
    ASSERT_EQ(pager->GetTab().size(), 5u);
    Global("slot0", pager->GetTab()[0].get());
    ExpectCases({
        {"pg.GO_capa", "4"},
        {"pg:GetTab().Length", "5"},
        {"pg:GetTab()[0] == slot0", "true"},
        {"pg:GetTab()[4].GO_index", "4"},
        {"select(2, pcall(function() return pg:GetTab()[5] end))", "array index out of bounds: 5 5"},
    });
    EXPECT_FALSE(pager->GetTab()[4]->gameObject()->activeSelf()) << "page 4 is past the capacity";
    for (const char* call : {"ScrollEndless.Init(5)", "ScrollEndless.GetTab(l)", "ScrollEndless.SetCapacity(nil, 1)"}) {
        EXPECT_THAT(Eval(std::string("select(2, pcall(function() return ") + call + " end))"),
                    HasSubstr("[SafeCall] : exception"))
            << call;
    }
}

TEST_F(LuaToScrollEndlessTest, ThePageFunctionIsOwnedAndNilKeepsIt) {
    ASSERT_EQ(Run("pg:Init() pg:SetCapacity(5)"), "");
    // Counted before any page function is set, so at most one reference above this may exist until
    // the pager goes.
    const int before = LiveReferences();
    ASSERT_EQ(Run("pg.OnDragingPage = f pg:SetCenterOnIndex(2)"), "");
    EXPECT_EQ(LiveReferences(), before + 1);
    // Assigning nil is ignored rather than clearing the function, so f still hears page 3.
    ASSERT_EQ(Run("pg.OnDragingPage = nil pg:SetCenterOnIndex(3)"), "");
    EXPECT_EQ(Eval("pages"), " f2 f3");
    ASSERT_EQ(Run("pg.OnDragingPage = g pg:SetCenterOnIndex(1)"), "");
    EXPECT_EQ(Eval("pages"), " f2 f3 g1");
    EXPECT_EQ(LiveReferences(), before + 1) << "the replaced function is released at once";

    ASSERT_EQ(Run("pg.OnDragingPage = function() error('page broke') end"), "");
    {
        testsupport::LogCapture log;
        ASSERT_EQ(Run("pg:SetCenterOnIndex(0)"), "") << "a failing function is logged, not raised";
        EXPECT_TRUE(log.Has("page broke")) << log.Dump();
    }
    // The setter is fetched from the metatable to call it with a label as self, which a plain
    // assignment on `pg` cannot do.
    EXPECT_EQ(Eval("E(function() getmetatable(ScrollEndless).OnDragingPage[2](l, 'OnDragingPage', f) end)"),
              "invalid arguments to method: VexUIScrollEndless.OnDragingPage");
    EXPECT_EQ(Eval("E(function() pg.OnDragingPage = 5 end)"), "Converter : bad function");

    // The failing function is still held here, since assigning 5 was refused; destroying the pager
    // gives back that last reference.
    engine::Object::DestroyImmediate(pager->gameObject());
    EXPECT_EQ(LiveReferences(), before) << "the pager releases its function when it goes";
}

}  // namespace
}  // namespace uitest
