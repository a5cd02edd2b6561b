/*
 * Places children by counting cells, not by measuring the children. Start and Update go through
 * Reposition to ResetPosition, while AddChild and RemoveChild call it directly with a list of
 * their own. ResetPosition first gives each listed transform its cell, or snaps it, and then, for
 * a pivot other than TopLeft, shifts the children by an offset worked out from the highest cell
 * indices. Start and Update disable the component when done, so set_repositionNow has to enable it
 * to get another pass.
 */
#include "ui/VexUIGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "ui/SpringScroll.h"

namespace quillon {

const engine::Type& VexUIGrid::ArrangementType() {
    static const engine::Type type("VexUIGrid", "Arrangement", {{"Horizontal", 0}, {"Vertical", 1}, {"CellSnap", 2}});
    return type;
}

void VexUIGrid::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("arrangement", &VexUIGrid::arrangement, ArrangementType())
        .Field("pivot", &VexUIGrid::pivot, toolkit::PivotType())
        .Field("maxPerLine", &VexUIGrid::maxPerLine)
        .Field("cellWidth", &VexUIGrid::cellWidth)
        .Field("cellHeight", &VexUIGrid::cellHeight);
}

void VexUIGrid::set_repositionNow(bool value) {
    if (!value) return;
    mReposition = true;
    set_enabled(true);
}

VexUIGrid::ChildList VexUIGrid::GetChildList() const {
    ChildList list;
    for (engine::Transform* child : transform()->children()) {
        if (child->gameObject() && child->gameObject()->activeInHierarchy()) list->Add(child);
    }
    return list;
}

engine::Transform* VexUIGrid::GetChild(int32_t index) const { return GetChildList()->Item(index).get(); }

int32_t VexUIGrid::GetIndex(const engine::Transform* t) const {
    const ChildList list = GetChildList();
    for (int32_t i = 0; i < list->Count(); ++i) {
        if (list->Item(i).get() == t) return i;
    }
    return -1;
}

void VexUIGrid::AddChild(engine::Transform* t, bool) {
    if (!t) return;
    t->SetParent(transform());
    ResetPosition(*GetChildList());
}

bool VexUIGrid::RemoveChild(engine::Transform* t) {
    const ChildList list = GetChildList();
    if (!list->Remove(t)) return false;
    ResetPosition(*list);
    return true;
}

void VexUIGrid::Start() {
    if (!mInitDone) Init();
    Reposition();
    set_enabled(false);
}

void VexUIGrid::Update() {
    Reposition();
    set_enabled(false);
}

void VexUIGrid::Reposition() {
    // Init has to leave mInitDone true; an override that does not is run again at each pass of an
    // active grid in play.
    if (engine::Application::isPlaying() && !mInitDone && gameObject()->activeInHierarchy()) Init();
    ResetPosition(*GetChildList());
}

void VexUIGrid::ResetPosition(const SharedList<engine::Ref<engine::Transform>>& list) {
    mReposition = false;
    int x = 0, y = 0, maxX = 0, maxY = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        engine::Transform* t = list[i].get();
        if (!t) continue;
        engine::Vector3 p = t->localPosition();
        switch (arrangement) {
            case Arrangement::Horizontal:
                p = {cellWidth * static_cast<float>(x), -cellHeight * static_cast<float>(y), p.z};
                break;
            case Arrangement::Vertical:
                p = {cellWidth * static_cast<float>(y), -cellHeight * static_cast<float>(x), p.z};
                break;
            // With cells 200 wide, x 290 snaps to 200, while 300 (1.5 cells) and 500 (2.5 cells)
            // both snap to 400. A cell side of 0 or less leaves its axis unchanged, which also
            // avoids a division by zero.
            case Arrangement::CellSnap:
                // Halves go to the even neighbour (the default rounding mode).
                if (cellWidth > 0) p.x = std::nearbyint(p.x / cellWidth) * cellWidth;
                if (cellHeight > 0) p.y = std::nearbyint(p.y / cellHeight) * cellHeight;
                break;
        }
        t->set_localPosition(p);
        // x counts along a line and y counts lines, in columns too. With maxPerLine 3, the child
        // after x 0, 1 and 2 gets x 0 and y 1. The maxima are taken before the step, so six
        // children give maxY 1, not 2.
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        if (maxPerLine > 0 && x + 1 >= maxPerLine) {
            x = 0;
            ++y;
        } else {
            ++x;
        }
    }
    if (pivot == toolkit::Pivot::TopLeft) return;
    const engine::Vector2 po = toolkit::PivotOffset(pivot);
    const bool rows = arrangement == Arrangement::Horizontal;
    // Five children in rows of three with 200 by 200 cells give maxX 2 and maxY 1. A po of (0.5,
    // 0.5) then makes fx 200 and fy -100, so the first child moves from (0, 0) to (-200, 100).
    const float fx = engine::Lerp(0, static_cast<float>(rows ? maxX : maxY) * cellWidth, po.x);
    const float fy = engine::Lerp(-static_cast<float>(rows ? maxY : maxX) * cellHeight, 0, po.y);
    for (engine::Transform* child : transform()->children()) {
        if (auto* spring = child->GetComponent<SpringScroll>()) {
            spring->target.x -= fx;
            spring->target.y -= fy;
        } else {
            engine::Vector3 p = child->localPosition();
            p.x -= fx;
            p.y -= fy;
            child->set_localPosition(p);
        }
    }
}

}  // namespace quillon
