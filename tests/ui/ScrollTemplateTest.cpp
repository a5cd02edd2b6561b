/*
 * Builds one screen from a JSON template that uses the scrolling and layout components together,
 * and checks that the text arrives in their fields. The template is parsed, instantiated under the
 * test UI and searched by child path, and enum names, vectors, flags, numbers and object
 * references are compared with what was written. A single frame then runs, after which the links
 * and positions that the components work out for themselves can be checked.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "ScrollFixture.h"
#include "engine/ObjectTemplate.h"
#include "support/LogCapture.h"
#include "ui/ConstraintSticker.h"
#include "ui/DelegateSticker.h"
#include "ui/InternalSurface.h"
#include "ui/ResizeBoxSticker.h"
#include "ui/ScrollSurface.h"
#include "ui/StretchedSticker.h"
#include "ui/VexSVSettings.h"
#include "ui/VexUIGrid.h"
#include "ui/VexUIScrollEndless.h"
#include "ui/VexUIScrollObjects.h"

namespace scrolltest {
namespace {

using namespace quillon;

// Scene data names every class of scrolling and layout with its fields.
TEST_F(ScrollTest, ScreensDescribeTheirScrollAndLayoutPartsInTemplates) {
    // Enums are written by name, vectors as arrays and references to objects as paths. The paths
    // start at the root of the template, not at the component's own object: Drag, itself a child
    // of View, names its panel as "View". A path may point to an object described further down, as
    // tabGo does with the pager.
    constexpr std::string_view json = R"({"name": "Screen", "children": [
        {"name": "View", "components": [
            {"type": "Toolkit.Panel", "clipping": "SoftClip", "baseClipRegion": [0, 0, 300, 200]},
            {"type": "Quillon.VexUIScrollView", "side": "ScrollLoop", "dragEffect": "Momentum", "scale": [1, 0, 1],
             "disableDragIfFits": true, "momentumAmount": 20, "showScrollBars": "Always"},
            {"type": "Quillon.VexSVSettings", "tabGo": {"path": "View/Pager"}},
            {"type": "Quillon.ConstraintSticker", "kConstraint": "HorizontalCenter", "spacing": 100,
             "widgetContainer": {"path": ""}}],
         "children": [
            {"name": "Pager", "components": [{"type": "Quillon.VexUIScrollEndless", "side": "VerticalBottom",
                "spacing": 120, "SURFACE_NUM": 4, "PAGING_NUM": 9}],
             "children": [{"name": "More", "tag": "HideWithIn"}]},
            {"name": "Drag", "components": [{"type": "Quillon.VexUIDragScrollView", "draggablePanel": {"path": "View"}}]},
            {"name": "List", "components": [{"type": "Quillon.VexUIScrollObjects", "sorted": true, "direction": "Up",
                "padding": 4}]},
            {"name": "Grid", "components": [{"type": "Quillon.VexUIGrid", "arrangement": "CellSnap", "pivot": "Bottom",
                "maxPerLine": 3, "cellWidth": 50, "cellHeight": 60}]},
            {"name": "Slot", "components": [{"type": "Quillon.ScrollSurface", "m_addon": ""},
                {"type": "Quillon.InternalSurface"}, {"type": "Quillon.SpringScroll", "strength": 8}]}]},
        {"name": "Side", "components": [{"type": "Quillon.DelegateSticker", "side": "BottomRight",
            "borderPadding": [4, 5], "widgetContainer": {"path": ""}},
            {"type": "Quillon.ResizeBoxSticker", "autoResizeBoxCollider": true, "widgetContainer": {"path": ""}}]}],
      "components": [{"type": "Quillon.StretchedSticker", "borderPadding": [2, 3], "runOnlyOnce": false}]})";
    // Starts before the template is read, so that messages from a failed load are in the dump
    // printed by the assertion below.
    testsupport::LogCapture log;
    // The loader takes bytes and a length, so the text is handed over as a byte view and needs no
    // closing zero.
    auto* tpl =
        engine::ObjectTemplate::CreateFromJson("screen", {reinterpret_cast<const uint8_t*>(json.data()), json.size()});
    ASSERT_TRUE(tpl) << log.Dump();
    // Everything up to the step below is read before a frame has run, so it shows what the
    // template set and not what a layout made of it.
    GameObject* screen = tpl->Instantiate(ui);
    engine::Transform* view = screen->transform()->Find("View");
    auto* scroll = view->GetComponent<VexUIScrollView>();
    EXPECT_EQ(scroll->side, VexUIScrollView::SideEffect::ScrollLoop);
    EXPECT_EQ(scroll->dragEffect, VexUIScrollView::DragEffect::Momentum);
    EXPECT_EQ(scroll->scale, (Vector3{1, 0, 1}));
    EXPECT_TRUE(scroll->disableDragIfFits);
    EXPECT_EQ(scroll->showScrollBars, VexUIScrollView::ShowCondition::Always);
    auto* pager = view->Find("Pager")->GetComponent<VexUIScrollEndless>();
    EXPECT_EQ(pager->side, VexUIScrollEndless::Side::VerticalBottom);
    EXPECT_EQ(pager->SURFACE_NUM, 4);
    EXPECT_EQ(pager->PAGING_NUM, 9);
    EXPECT_TRUE(view->Find("Pager/More")->gameObject()->CompareTag(VexUIScrollView::kHideWithIn));
    // The reference was written as a path to an object but is held as that object's transform, so
    // the two transforms are compared.
    EXPECT_EQ(view->GetComponent<VexSVSettings>()->tabGo.get(), pager->transform());
    EXPECT_EQ(view->GetComponent<ConstraintSticker>()->kConstraint, ConstraintSticker::Constraint::HorizontalCenter);
    auto* list = view->Find("List")->GetComponent<VexUIScrollObjects>();
    EXPECT_TRUE(list->sorted);
    EXPECT_EQ(list->direction, VexUIScrollObjects::Direction::Up);
    auto* grid = view->Find("Grid")->GetComponent<VexUIGrid>();
    EXPECT_EQ(grid->arrangement, VexUIGrid::Arrangement::CellSnap);
    EXPECT_EQ(grid->pivot, toolkit::Pivot::Bottom);
    EXPECT_EQ(grid->cellHeight, 60);
    EXPECT_EQ(view->Find("Slot")->GetComponent<SpringScroll>()->strength, 8);
    engine::Transform* side = screen->transform()->Find("Side");
    EXPECT_EQ(side->GetComponent<DelegateSticker>()->side, DelegateSticker::Side::BottomRight);
    EXPECT_TRUE(side->GetComponent<ResizeBoxSticker>()->autoResizeBoxCollider);
    auto* sticker = screen->GetComponent<StretchedSticker>();
    EXPECT_FALSE(sticker->runOnlyOnce);
    EXPECT_EQ(sticker->borderPadding, (engine::Vector2{2, 3}));

    Step();
    // The template names the View object here; after a frame the forwarder has the scroll view
    // component found on it.
    EXPECT_EQ(view->Find("Drag")->GetComponent<VexUIDragScrollView>()->scrollView(), scroll);
    // The border padding of 2 and 3 comes off the screen once in each direction: 720 - 2 = 718
    // wide and 1280 - 3 = 1277 high.
    EXPECT_EQ(sticker->rawWidth(), 718);
    // The bottom right corner lies at (359, -638.5) from the centre. Adding the padding of 4 and 5
    // gives (363, -633.5), and the half unit then goes to -634.
    EXPECT_EQ(side->localPosition(), (Vector3{363, -634, 0}))
        << "the corner of 718 × 1277, padded; -633.5 goes to the even unit";
}

}  // namespace
}  // namespace scrolltest
