/*
 * Scrolls a list by moving its own transform, so the children keep their local places during a
 * drag. Init binds this object to the scroll view's start, step and end callbacks, and each
 * handler passes the event on to a callback of its own. RestrainScroll and RepositionNow clear the
 * cached child list first and let children() build it again.
 */
#include "ui/VexUIScrollObjects.h"

#include <cmath>

#include "app/FWDebugUtil.h"
#include "engine/GameObject.h"
#include "toolkit/ToolkitMath.h"
#include "ui/VexUIScrollView.h"

namespace quillon {

const engine::Type& VexUIScrollObjects::DirectionType() {
    static const engine::Type type("VexUIScrollObjects", "Direction", {{"Down", 0}, {"Up", 1}});
    return type;
}

VexUIScrollObjects::VexUIScrollObjects() : mChildren(ChildList::GetList()) {}

// OnDestroy gives the list back first and nulls the pointer, so the same list can't be returned
// twice.
VexUIScrollObjects::~VexUIScrollObjects() { ChildList::PutList(mChildren); }

void VexUIScrollObjects::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("sorted", &VexUIScrollObjects::sorted)
        .Field("hideInactive", &VexUIScrollObjects::hideInactive)
        .Field("direction", &VexUIScrollObjects::direction, DirectionType())
        .Field("padding", &VexUIScrollObjects::padding);
}

void VexUIScrollObjects::Init() {
    mBasedOnPos = transform()->localPosition();
    mScroll = VexUIScrollView::FindAbove(transform());
    VexUIScrollView* sv = mScroll.get();
    if (!sv) return;
    sv->ForcePreAwake();
    sv->onDragScroll = UICallback<const engine::Vector3&>::Bind<&VexUIScrollObjects::OnDragScroll>(this);
    sv->onDragStarted = UICallback<>::Bind<&VexUIScrollObjects::OnDragStarted>(this);
    sv->onDragFinished = UICallback<>::Bind<&VexUIScrollObjects::OnDragFinished>(this);
}

// Names compare character by character, not by number, so Item10 comes before Item2.
int32_t VexUIScrollObjects::SortByName(const engine::Ref<engine::Transform>& left,
                                       const engine::Ref<engine::Transform>& right) {
    static const std::string none;
    const engine::Transform* l = left.get();
    const engine::Transform* r = right.get();
    const std::string& a = l ? l->gameObject()->name() : none;
    const std::string& b = r ? r->gameObject()->name() : none;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A filled list is reused as it is, so children added, renamed or switched on later don't show
// until RestrainScroll or RepositionNow clears it. While this object is itself inactive in the
// hierarchy, hideInactive leaves out all its children.
VexUIScrollObjects::ChildList& VexUIScrollObjects::children() {
    if (!mChildren) mChildren = ChildList::GetList();
    if (mChildren->Count() > 0) return *mChildren;
    for (engine::Transform* child : transform()->children()) {
        const engine::GameObject* go = child->gameObject();
        if (!go || go->CompareTag(VexUIScrollView::kHideWithIn)) continue;
        if (go->activeInHierarchy() || !hideInactive) mChildren->Add(child);
    }
    if (sorted) mChildren->Sort(&VexUIScrollObjects::SortByName);
    return *mChildren;
}

void VexUIScrollObjects::OnDragStarted() {
    if (children().Count() == 0) return;
    // Runs before the bounds are invalidated, so changes the callback makes to the children count
    // in the new bounds.
    onDragWhenStarted();
    if (VexUIScrollView* sv = mScroll.get()) {
        sv->InvalidateBounds();
        sv->RestrictWithinBounds(true);
    }
}

// The base position stays as Init stored it, which lets ResetPosition undo any number of steps.
void VexUIScrollObjects::OnDragScroll(const engine::Vector3& delta) {
    engine::Transform* t = transform();
    t->set_localPosition(t->localPosition() + delta);
    onDragWithinBounds();
}

void VexUIScrollObjects::OnDragFinished() { onDragWhenFinished(); }

void VexUIScrollObjects::ResetPosition(bool inst) {
    transform()->set_localPosition(mBasedOnPos);
    VexUIScrollView* sv = mScroll.get();
    if (!inst || !sv) return;
    // The list moved by itself, so the cached bounds are out of date.
    sv->InvalidateBounds();
    sv->RestrictWithinBounds(true);
}

void VexUIScrollObjects::RestrainScroll(int32_t index) {
    if (mChildren) mChildren->Clear();
    ChildList& list = children();
    const int32_t count = list.Count();
    if (count == 0) return;
    if (index < 0 || index >= count) {
        FWDebugUtil::LogError("[VexUIScrollObjects] RestrainScroll index {0} is outside the {1} children", index,
                              count);
        return;
    }
    const engine::Transform* child = list[index].get();
    if (!child) return;
    // With a base y of 0 and the child at y = -300, the list moves to y = 300, which puts the
    // child of an unscaled list at 0 in the parent's space.
    transform()->set_localPosition(mBasedOnPos - child->localPosition());
    if (VexUIScrollView* sv = mScroll.get()) {
        sv->InvalidateBounds();
        sv->RestrictWithinBounds(true);
    }
}

void VexUIScrollObjects::SetDragSvGap(float value) {
    if (VexUIScrollView* sv = mScroll.get()) sv->momentumAmount = value;
}

void VexUIScrollObjects::RepositionNow() {
    if (mChildren) mChildren->Clear();
    ChildList& list = children();
    if (list.Count() > 0) RepositionVariableSize(list, padding, direction);
}

void VexUIScrollObjects::RepositionVariableSize(const ChildList& children, int32_t spacing, Direction direction) {
    float y0 = 0;
    bool first = true;
    float sum = 0;
    for (int k = 0; k < children.Count(); ++k) {
        engine::Transform* t = children[k].get();
        if (!t) continue;
        engine::Vector3 p = t->localPosition();
        // The first child anchors the stack. Its rounded y is written back, so a second run with
        // the same heights gives the same layout.
        if (first) y0 = std::ceil(p.y);
        // The child's widgets in its own space, scaled as the child is; their offset from
        // the child's origin is not taken into account.
        const engine::Bounds b = toolkit::ToolkitMath::CalculateRelativeWidgetBounds(t, t);
        const float height = b.max().y * t->localScale().y - b.min().y * t->localScale().y;
        const float extra = first ? 0.0f : static_cast<float>(spacing);
        // Down with spacing 10 and a first child at y = 0, 40 high: sum becomes 20 + 40 = 60, so
        // the second child lands at 0 - 60 - 10 = -70. If that one is 30 high, sum is 110 and the
        // third lands at -120.
        p.y = direction == Direction::Up ? y0 + sum - extra : y0 - sum - extra;
        t->set_localPosition(p);
        sum += 2.0f * static_cast<float>(spacing) + std::ceil(height);
        first = false;
    }
}

void VexUIScrollObjects::OnDestroy() {
    ChildList::PutList(mChildren);
    mChildren = nullptr;
    onDragWithinBounds = nullptr;
    onDragWhenFinished = nullptr;
    onDragWhenStarted = nullptr;
    onDragAfterRecycle = nullptr;
    ClearScriptFunc();
}

}  // namespace quillon
