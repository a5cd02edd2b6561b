// Lays out the active children of its object in a grid of fixed cells, in rows or
// columns with an optional limit per line, or snaps them to the nearest cell; then shifts
// every child so that the grid's pivot corner or edge sits at the grid's origin (a child
// that a spring is scrolling has its spring's target shifted instead). It lays out on its
// first frame and on request, and otherwise stays disabled.
#pragma once

#include <cstdint>

#include "app/SharedList.h"
#include "engine/Math.h"
#include "toolkit/Pivot.h"
#include "toolkit/WidgetContainer.h"
#include "ui/PooledList.h"

namespace quillon {

class VexUIGrid : public toolkit::WidgetContainer {
    ENGINE_TYPE(VexUIGrid, toolkit::WidgetContainer, "")
public:
    // Horizontal: fill a row, then the next row below; Vertical: fill a column, then the
    // next to the right; CellSnap: keep positions, snapped to cells.
    enum class Arrangement : int32_t { Horizontal = 0, Vertical = 1, CellSnap = 2 };
    static const engine::Type& ArrangementType();
    using ChildList = PooledList<engine::Ref<engine::Transform>>;

    VexUIGrid() = default;
    static void DescribeFields(engine::FieldList& fields);

    Arrangement arrangement = Arrangement::Horizontal;
    toolkit::Pivot pivot = toolkit::Pivot::TopLeft;
    // Cells per line; 0 or less: one unbroken line.
    int32_t maxPerLine = 0;
    float cellWidth = 200;
    float cellHeight = 200;
    bool mReposition = false;
    bool mInitDone = false;

    // Writing true lays out on the next frame.
    void set_repositionNow(bool value);
    // The direct children that exist and are active, in transform order.
    ChildList GetChildList() const;
    engine::Transform* GetChild(int32_t index) const;
    int32_t GetIndex(const engine::Transform* t) const;
    void AddChild(engine::Transform* t) { AddChild(t, false); }
    // Parents `t` under the grid and lays out; `sort` has no effect.
    void AddChild(engine::Transform* t, bool sort);
    // Leaves `t` out of one layout pass; it stays a child.
    bool RemoveChild(engine::Transform* t);

    virtual void Init() { mInitDone = true; }
    void Start() override;
    void Update() override;
    virtual void Reposition();
    virtual void ResetPosition(const SharedList<engine::Ref<engine::Transform>>& list);
};

}  // namespace quillon
