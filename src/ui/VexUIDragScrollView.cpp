/*
 * Finds the scroll view once, in Start, and passes each notification on through Target.
 */
#include "ui/VexUIDragScrollView.h"

#include "engine/GameObject.h"
#include "ui/VexUIScrollView.h"

namespace quillon {

void VexUIDragScrollView::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("draggablePanel", &VexUIDragScrollView::draggablePanel);
}

void VexUIDragScrollView::Start() {
    // An assigned draggablePanel wins over the search; assigning another after Start does not
    // change the forwarding.
    mScroll = draggablePanel ? draggablePanel.get() : VexUIScrollView::FindAbove(transform());
    draggablePanel = mScroll;
}

// Null while the component is inactive or before Start has run, and the callers then drop the
// notification.
VexUIScrollView* VexUIDragScrollView::Target() const { return isActiveAndEnabled() ? mScroll.get() : nullptr; }

void VexUIDragScrollView::OnPress(bool pressed) {
    if (VexUIScrollView* sv = Target()) sv->Press(pressed);
}

void VexUIDragScrollView::OnDrag(engine::Vector2) {
    if (VexUIScrollView* sv = Target()) sv->Drag();
}

void VexUIDragScrollView::OnScroll(float delta) {
    if (VexUIScrollView* sv = Target()) sv->Scroll(delta);
}

}  // namespace quillon
