/*
 * Reads a scroll slot's fields from script and checks that resetting the slot marks it for a
 * redraw. A wrong object gives false from GetIsNearest, but an error that names the row from
 * GO_index and ResetItem.
 */
#include <gtest/gtest.h>

#include "WidgetScriptFixture.h"
#include "script/library/LuaToScrollSurface.h"
#include "toolkit/Label.h"
#include "ui/ScrollSurface.h"

namespace uitest {
namespace {

using quillon::LuaToScrollSurface;
using quillon::ScrollSurface;

using LuaToScrollSurfaceTest = WidgetScriptTest;

TEST_F(LuaToScrollSurfaceTest, RowsReadTheSlotAndNeedOne) {
    auto* slot = Add<ScrollSurface>("slot");
    Add<toolkit::Label>("l");
    ExpectRows("ScrollSurface", LuaToScrollSurface::Rows(), {"GetClassType", "ResetItem", "GetIsNearest", "GO_index"});
    slot->set_gid(7);
    slot->set_GetIsNearest(true);
    // Settles the changes made by the setters, so that changed() below answers for the script
    // calls alone: the reads must leave it false and ResetItem must set it.
    slot->WaitForCompletion();
    ExpectCases({
        {"slot.GO_index", "7"},
        {"slot:GetIsNearest()", "true"},
        {"ScrollSurface.GetIsNearest(5)", "false"},
        {"ScrollSurface.GetIsNearest(l)", "false"},
        {"E(getmetatable(ScrollSurface).GO_index[1], 5)", "invalid arguments to method: ScrollSurface.gid"},
        {"E(slot.ResetItem, l)", "invalid arguments to method: ScrollSurface.ResetItem"},
    });
    EXPECT_FALSE(slot->changed());
    ASSERT_EQ(Run("slot:ResetItem()"), "");
    EXPECT_TRUE(slot->changed()) << "the slot's module redraws after the frame";
}

}  // namespace
}  // namespace uitest
