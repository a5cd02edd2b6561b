/*
 * Shows a long row of pages through a fixed ring of slots by giving slots new page indices and
 * places. ForceAwake has to run before Init, since it sets the offset that Init places slots from;
 * SetCapacity then turns on the slots that hold a page. OnDragScroll moves the children and adds
 * up the travel in mBasedOnDelta, and MoveDrag spends that travel through Recycle. The paths share
 * one rule: from pagedCar onward round the ring, page indices rise by one.
 */
#include "ui/VexUIScrollEndless.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "engine/GameObject.h"
#include "toolkit/Panel.h"
#include "ui/OrlUITools.h"
#include "ui/PooledList.h"
#include "ui/ScrollSurface.h"
#include "ui/SpringScroll.h"
#include "ui/VexUIScrollView.h"

namespace quillon {
namespace {

// Wraps negative indices too, where a bare % would give a negative result: Ring(-1, 5) is 4. n
// must be above 0, so callers rule out an empty ring first.
int32_t Ring(int64_t i, int32_t n) { return static_cast<int32_t>(((i % n) + n) % n); }

}  // namespace

const engine::Type& VexUIScrollEndless::SideType() {
    static const engine::Type type("VexUIScrollEndless", "Side",
                                   {{"Horizontal", 0}, {"Vertical", 1}, {"VerticalBottom", 2}});
    return type;
}

void VexUIScrollEndless::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("side", &VexUIScrollEndless::side, SideType())
        .Field("slotTemplate", &VexUIScrollEndless::slotTemplate)
        .Field("spacing", &VexUIScrollEndless::spacing)
        .Field("SURFACE_NUM", &VexUIScrollEndless::SURFACE_NUM)
        .Field("PAGING_NUM", &VexUIScrollEndless::PAGING_NUM);
}

ScrollSurface* VexUIScrollEndless::Slot(int32_t ringIndex) const {
    if (ringIndex < 0 || ringIndex >= SlotCount()) return nullptr;
    return mPagedSlots[static_cast<size_t>(ringIndex)].get();
}

ScrollSurface* VexUIScrollEndless::head() const {
    return SlotCount() > 0 ? Slot(Ring(pagedCar, SlotCount())) : nullptr;
}

// The tail is one place before the head, going round: with 5 slots and pagedCar 2 it is (2 + 4) %
// 5 = 1.
ScrollSurface* VexUIScrollEndless::tail() const {
    const int32_t n = SlotCount();
    return n > 0 ? Slot(Ring(static_cast<int64_t>(pagedCar) + n - 1, n)) : nullptr;
}

// Counts from the row's start, so it fits only a ring whose head is slot 0. With spacing 210 and a
// base of 2, slot 2 lies at x = 422 when Horizontal and y = -418 when Vertical.
engine::Vector3 VexUIScrollEndless::SlotPosition(int32_t i, float z) const {
    const float along = static_cast<float>(i) * static_cast<float>(spacing);
    switch (side) {
        case Side::Vertical:
            return {0, mBaseSoftness - along, z};
        case Side::VerticalBottom:
            return {0, mBaseSoftness + along, z};
        case Side::Horizontal:
        default:
            return {mBaseSoftness + along, 0, z};
    }
}

// The signs have to agree with SlotPosition, or recycled slots would land off the row that Init
// laid out.
engine::Vector3 VexUIScrollEndless::ForwardStep() const {
    const auto s = static_cast<float>(spacing);
    switch (side) {
        case Side::Vertical:
            return {0, -s, 0};
        case Side::VerticalBottom:
            return {0, s, 0};
        case Side::Horizontal:
        default:
            return {s, 0, 0};
    }
}

engine::Vector3 VexUIScrollEndless::BasedToPos(const engine::Transform* t) const {
    return t ? mBasedOnPos + t->localPosition() : mBasedOnPos;
}

void VexUIScrollEndless::ForceAwake() {
    // An eighth of the spacing, rounded up, replaces the field's default: 210 gives 26.25, so 27.
    // CenterOnChild uses it to decide whether a drag turns the page.
    mSegSurf = static_cast<int32_t>(std::ceil(static_cast<float>(spacing) * 0.125f));
    mBasedOnPos = transform()->localPosition();
    mScroll = VexUIScrollView::FindAbove(transform());
    VexUIScrollView* sv = mScroll.get();
    if (!sv) return;
    sv->ForcePreAwake();
    if (const toolkit::Panel* p = sv->panel()) {
        const engine::Vector2 soft = p->clipSoftness();
        mBaseSoftness = side == Side::Horizontal ? soft.x : (side == Side::Vertical ? -soft.y : soft.y);
    }
    sv->onDragScroll = UICallback<const engine::Vector3&>::Bind<&VexUIScrollEndless::OnDragScroll>(this);
}

void VexUIScrollEndless::Init() {
    engine::Transform* t = transform();
    mHideWithIn.reset();
    for (engine::Transform* child : t->children()) {
        if (child->gameObject()->CompareTag(VexUIScrollView::kHideWithIn)) {
            mHideWithIn = child;
            mBasedOnTe = child->localPosition();
            break;
        }
    }
    mBasedOnPos = t->localPosition();
    // A second Init starts the ring again.
    for (const engine::Ref<ScrollSurface>& old : mPagedSlots) OrlUITools::DestroyGameObject(old.get());
    mPagedSlots.clear();
    pagedCar = 0;
    mBasedOnDelta = {};

    const int32_t count = std::max(SURFACE_NUM, 0);
    const engine::ObjectTemplate* tpl = slotTemplate.get();
    if (count > 0 && !tpl) {
        FWDebugUtil::LogError("[VexUIScrollEndless] {0} has no slot template", gameObject()->name());
        return;
    }
    mPagedSlots.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        engine::GameObject* go = tpl->Instantiate(gameObject());
        auto* slot = go->GetComponent<ScrollSurface>();
        if (!slot) {
            FWDebugUtil::LogError("[VexUIScrollEndless] the slot template {0} carries no ScrollSurface", tpl->name());
            // This object isn't in the ring yet, so it is destroyed apart from the slots already
            // made. The failure leaves the ring empty, and the other methods then have no slots to
            // work on.
            OrlUITools::DestroyGameObject(go);
            for (const engine::Ref<ScrollSurface>& made : mPagedSlots) OrlUITools::DestroyGameObject(made.get());
            mPagedSlots.clear();
            return;
        }
        go->set_name("Scroll-" + GCOptimize::X_IntToString(i));
        go->set_layer(gameObject()->layer());
        engine::Transform* st = go->transform();
        st->set_localRotation(engine::Quaternion::identity());
        st->set_localScale(engine::Vector3::one());
        st->set_localPosition(SlotPosition(i, 0));
        slot->set_gid(i);
        slot->WaitForCompletion();
        mPagedSlots[static_cast<size_t>(i)] = slot;
        go->SetActive(false);
    }
}

// With a freshly reset ring of 8 slots, maxCount 3 leaves slots 0 to 2 on and the rest off; with
// maxCount 20, c is 8 and IsPage alone decides. The tagged child shows only while there are fewer
// pages than slots. Before Init, only mArrangeCapacity is stored.
void VexUIScrollEndless::SetCapacity(int32_t maxCount) {
    mArrangeCapacity = maxCount;
    if (!Slot(0)) return;
    PAGING_NUM = maxCount;
    const int32_t c = std::min(SlotCount(), maxCount);
    for (int32_t i = 0; i < SlotCount(); ++i) {
        ScrollSurface* slot = Slot(i);
        if (slot) SetScrollSurface(slot, i < c && IsPage(slot->gid()));
    }
    for (engine::Transform* child : transform()->children()) {
        engine::GameObject* go = child->gameObject();
        if (go->CompareTag(VexUIScrollView::kHideWithIn)) go->SetActive(c < SlotCount());
    }
}

// Brings back the layout that Init gives, keeping each slot's z. Active flags don't change here;
// SetCapacity sets them from the new page indices.
void VexUIScrollEndless::ResetPosition() {
    mBasedOnDelta = {};
    pagedCar = 0;
    for (int32_t i = 0; i < SlotCount(); ++i) {
        ScrollSurface* slot = Slot(i);
        if (!slot) continue;
        engine::Transform* st = slot->transform();
        st->set_localPosition(SlotPosition(i, st->localPosition().z));
        slot->set_gid(i);
    }
    if (engine::Transform* hide = mHideWithIn.get()) hide->set_localPosition(mBasedOnTe);
}

void VexUIScrollEndless::set_centerOnChild(bool value) {
    mCenterOnChild = value;
    VexUIScrollView* sv = mScroll.get();
    if (!sv) return;
    sv->onDragFinished = value ? UICallback<>::Bind<&VexUIScrollEndless::OnMomentumFinished>(this) : nullptr;
}

void VexUIScrollEndless::SetDragScroll(float delta) {
    if (VexUIScrollView* sv = mScroll.get()) sv->Scroll(delta);
}

void VexUIScrollEndless::SetDragMomentum(float value) {
    if (VexUIScrollView* sv = mScroll.get()) sv->momentumAmount = value;
}

void VexUIScrollEndless::SetScrollSurface(ScrollSurface* slot, bool active) {
    if (slot) slot->gameObject()->SetActive(active);
}

// Inactive slots move as well, because Recycle places slots relative to the head or tail and the
// row must keep its spacing. Only a hidden tagged child stays put. The same pass finds the child
// nearest the parent's origin on each axis.
void VexUIScrollEndless::OnDragScroll(const engine::Vector3& delta) {
    mBasedOnDelta += delta;
    const engine::Transform* nearestX = nullptr;
    const engine::Transform* nearestY = nullptr;
    float bestX = std::numeric_limits<float>::infinity();
    float bestY = bestX;
    for (engine::Transform* child : transform()->children()) {
        const engine::GameObject* go = child->gameObject();
        if (go->CompareTag(VexUIScrollView::kHideWithIn) && !go->activeInHierarchy()) continue;
        const engine::Vector3 p = child->localPosition() + delta;
        child->set_localPosition(p);
        const float ix = std::fabs(std::ceil(mBasedOnPos.x + p.x));
        const float iy = std::fabs(std::ceil(mBasedOnPos.y + p.y));
        if (ix < bestX) {
            bestX = ix;
            nearestX = child;
        }
        if (iy < bestY) {
            bestY = iy;
            nearestY = child;
        }
    }
    const engine::Transform* nearest = side == Side::Horizontal ? nearestX : nearestY;
    for (const engine::Ref<ScrollSurface>& ref : mPagedSlots) {
        if (ScrollSurface* slot = ref.get()) slot->set_GetIsNearest(slot->transform() == nearest);
    }
}

// Turns the stored travel into whole page steps. Slots move only when the travel exceeds one
// spacing and the end they leave from is far enough outside the clip region.
void VexUIScrollEndless::MoveDrag(const engine::Vector4& clipRange) {
    if (mCenterOnChild || PAGING_NUM <= SURFACE_NUM || SlotCount() == 0) return;
    if (spacing <= 0) {
        // Scene data without a page distance cannot recycle; said once.
        if (!mSpacingReported) {
            mSpacingReported = true;
            FWDebugUtil::LogError("[VexUIScrollEndless] {0}: spacing {1} is not above 0, pages do not recycle",
                                  gameObject()->name(), spacing);
        }
        return;
    }
    const bool horizontal = side == Side::Horizontal;
    float& a = horizontal ? mBasedOnDelta.x : mBasedOnDelta.y;
    const auto s = static_cast<float>(spacing);
    if (std::fabs(a) <= s) return;
    // Bounded by the page count below; the clamp only keeps a wild float out of int range.
    const double steps = std::clamp(std::trunc(static_cast<double>(a) / s), -1e9, 1e9);
    const auto k = static_cast<int32_t>(steps);
    // The part below a whole step is carried over: spacing 210 and a = -450 give k = -2 and leave
    // -30.
    a -= static_cast<float>(k) * s;
    const float h = (horizontal ? clipRange.z : clipRange.w) * 0.5f;
    const float g = 2 * s;

    ScrollSurface* first = head();
    ScrollSurface* last = tail();
    // Forward means towards higher pages, so the content travels against the direction in which
    // pages grow: left for Horizontal, up for Vertical, down for VerticalBottom.
    const bool forward = side == Side::Vertical ? k > 0 : k < 0;
    bool moved = false;
    if (first && last && forward && last->gid() <= PAGING_NUM) {
        const engine::Vector3 p = BasedToPos(first->transform());
        const bool gone =
            side == Side::Horizontal ? p.x + h < -g : (side == Side::Vertical ? p.y - h > g : p.y + h < -g);
        if (gone) {
            // The tail may run two pages past the last one, to PAGING_NUM + 1, with those slots
            // inactive. With 20 pages, the tail at 19 and k = -3, the count is min(3, 2) = 2.
            Recycle(std::min(std::abs(k), PAGING_NUM - last->gid() + 1), true);
            moved = true;
        }
    } else if (first && last && !forward && first->gid() >= 1) {
        const engine::Vector3 p = BasedToPos(last->transform());
        const bool gone =
            side == Side::Horizontal ? p.x - h > g : (side == Side::Vertical ? p.y + h < -g : p.y - h > g);
        if (gone) {
            // Capped by the head's page, so the head stops at page 0 and no slot gets a negative
            // index.
            Recycle(std::min(std::abs(k), first->gid()), false);
            moved = true;
        }
    }
    // Without a recycle the remainder is dropped too, so the next test needs more than a full
    // spacing of new travel.
    if (!moved) mBasedOnDelta = {};
}

// Forward, slot j of the walk from the head takes the tail's page + 1 + j, one step
// further on each; backward, slot j of the walk from the tail takes the head's page - 1 - j,
// one step further back. A walk longer than the ring leaves each slot its last place only.
void VexUIScrollEndless::Recycle(int32_t m, bool forward) {
    const int32_t n = SlotCount();
    // The caller has checked that head and tail exist. Page and position are read before the loop,
    // because a walk as long as the ring rewrites this very slot.
    const ScrollSurface* from = forward ? tail() : head();
    const int32_t fromPage = from->gid();
    const engine::Vector3 fromPos = from->transform()->localPosition();
    const int32_t dir = forward ? 1 : -1;
    const engine::Vector3 step = ForwardStep() * static_cast<float>(dir);
    // With 5 slots, pagedCar 0 and tail page 4, m = 2 forward gives slots 0 and 1 the pages 5 and
    // 6 and leaves pagedCar at 2. For m = 12 the loop starts at j = 7.
    for (int32_t j = std::max(0, m - n); j < m; ++j) {
        const int64_t at = forward ? static_cast<int64_t>(pagedCar) + j : static_cast<int64_t>(pagedCar) - 1 - j;
        ScrollSurface* slot = Slot(Ring(at, n));
        if (!slot) continue;
        const int32_t page = fromPage + dir * (1 + j);
        slot->set_gid(page);
        slot->transform()->set_localPosition(fromPos + step * static_cast<float>(j + 1));
        SetScrollSurface(slot, IsPage(page));
    }
    pagedCar = Ring(static_cast<int64_t>(pagedCar) + static_cast<int64_t>(dir) * m, n);
}

// Renumbers the slots where they stand, as a window of n consecutive pages, then shifts the
// content by the chosen slot's offset. An index outside the pages is reported and clamped.
void VexUIScrollEndless::RestrainScroll(int32_t index) {
    const int32_t n = SlotCount();
    if (n == 0) return;
    const int32_t P = PAGING_NUM;
    const int32_t last = std::max(P - 1, 0);
    if (index < 0 || index > last) {
        FWDebugUtil::LogWarning("[VexUIScrollEndless] RestrainScroll index {0} is outside the {1} pages", index, P);
        index = std::clamp(index, 0, last);
    }
    // Half the ring goes before index where there is room. With 5 slots and 20 pages, index 10
    // gives pages 8 to 12, index 1 gives 0 to 4 and index 18 gives 15 to 19. With fewer pages than
    // slots, the window also holds indices that are no pages, and their slots go inactive.
    const int32_t half = n / 2;
    PooledList<int32_t> pages;
    if (P - index < n - half) {
        // The window would run past the last page: it ends there.
        if (index + n - P > 0) {
            for (int32_t p = index - 1; p >= P - n; --p) pages->Add(p);
        }
        for (int32_t p = index; p < P; ++p) pages->Add(p);
    } else if (index < half) {
        for (int32_t p = 0; p < n; ++p) pages->Add(p);
    } else {
        for (int32_t p = index - half; p < index; ++p) pages->Add(p);
        for (int32_t p = index; pages->Count() < n; ++p) pages->Add(p);
    }
    // The end case adds its earlier pages in falling order, but the head must get the lowest page,
    // so the list is sorted before it is dealt out.
    pages->Sort(&VexUIScrollEndless::IndexCompareFunc);

    ScrollSurface* kept = nullptr;
    for (int32_t j = 0; j < n; ++j) {
        ScrollSurface* slot = Slot(Ring(static_cast<int64_t>(j) + n + pagedCar, n));
        if (!slot) continue;
        const int32_t page = (*pages)[j];
        SetScrollSurface(slot, IsPage(page));
        slot->set_gid(page);
        if (!kept && page == index) kept = slot;
    }
    if (!kept) kept = Slot(0);
    VexUIScrollView* sv = mScroll.get();
    if (!sv || !kept) return;
    sv->MoveRelative(engine::Vector3{} - kept->transform()->localPosition());
    sv->RestrictWithinBounds(true);
    // The jump is not a drag, so travel it has added must not count towards the next recycle.
    mBasedOnDelta = {};
}

void VexUIScrollEndless::CenterOn(ScrollSurface* slot, int32_t page) {
    VexUIScrollView* sv = mScroll.get();
    if (!sv || !slot) return;
    const engine::Vector3 target = (engine::Vector3{} - slot->transform()->localPosition()).Scale(sv->scale);
    // Momentum is cleared first so that it can't pull against the spring. The page is reported as
    // the spring starts, not when it arrives.
    sv->set_currentMomentum({});
    SpringScroll::Begin(sv->gameObject(), target, VexUIScrollView::kSpringStrength, static_cast<int32_t>(sv->side));
    onDragingPage(page);
}

void VexUIScrollEndless::SetCenterOnIndex(int32_t item) {
    // Stored before the checks, even when item names no slot; CenterOnChild treats a value outside
    // its range as no last slot.
    mCenterOnLastIndex = item;
    if (SURFACE_NUM < PAGING_NUM) {
        FWDebugUtil::LogNote("No support SetCenterOnIndex");
        return;
    }
    ScrollSurface* slot = Slot(item);
    if (!slot) {
        FWDebugUtil::LogWarning("[VexUIScrollEndless] SetCenterOnIndex {0} is outside the {1} slots", item,
                                SlotCount());
        return;
    }
    CenterOn(slot, slot->gid());
}

// VerticalBottom runs no search, so closest stays null and no spring starts.
void VexUIScrollEndless::OnMomentumFinished() {
    int32_t page = -1;
    ScrollSurface* closest = nullptr;
    if (side == Side::Vertical) {
        VerticalCenterOnChild(page, closest);
    } else if (side == Side::Horizontal) {
        HorizontalCenterOnChild(page, closest);
    }
    if (closest) CenterOn(closest, page);
}

void VexUIScrollEndless::HorizontalCenterOnChild(int32_t& page, ScrollSurface*& closest) {
    CenterOnChild(true, page, closest);
}

void VexUIScrollEndless::VerticalCenterOnChild(int32_t& page, ScrollSurface*& closest) {
    CenterOnChild(false, page, closest);
}

// Starts at the last centred slot or its neighbour and scans one way only, so a short drag can
// turn the page. The winner's ring index is stored for the next search. If no slot qualifies, page
// and closest keep the caller's values.
void VexUIScrollEndless::CenterOnChild(bool horizontal, int32_t& page, ScrollSurface*& closest) {
    // Scans stay below both the page count and the ring, whatever the mode's caller keeps.
    const int32_t limit = std::min(PAGING_NUM, SlotCount());
    if (limit <= 0) return;
    const auto along = [horizontal](const ScrollSurface* s) {
        const engine::Vector3 p = s->transform()->localPosition();
        return horizontal ? p.x : p.y;
    };
    float best = std::numeric_limits<float>::infinity();
    const auto consider = [&](int32_t i, bool activeOnly) {
        ScrollSurface* slot = Slot(i);
        if (!slot || (activeOnly && !slot->gameObject()->activeSelf())) return;
        const float d = std::floor(std::fabs(along(slot)));
        if (d >= best) return;
        best = d;
        closest = slot;
        page = slot->gid();
        mCenterOnLastIndex = i;
    };

    const int32_t L = mCenterOnLastIndex >= 0 && mCenterOnLastIndex < limit ? mCenterOnLastIndex : -1;
    if (L < 0) {
        if (horizontal) {
            for (int32_t i = 0; i < limit; ++i) consider(i, true);
        } else {
            consider(0, true);
        }
        return;
    }
    const ScrollSurface* last = Slot(L);
    if (!last) return;
    const float x = along(last);
    const float a = std::floor(x);
    const float b = std::floor(std::fabs(x));
    const int32_t before = std::max(0, L - 1);
    const int32_t after = std::min(limit - 1, L + 1);
    int32_t s = L;
    // With mSegSurf 27, spacing 210 and last slot 2 at x = 60, the scan starts at slot 1 and picks
    // it at -150, though slot 2 is nearer. At x = 20 it starts at slot 2, which wins. Vertical
    // swaps the neighbours because its pages grow downward.
    if (b > static_cast<float>(mSegSurf)) s = (a >= 1) == horizontal ? before : after;
    if (horizontal) {
        if (a >= 1) {
            for (int32_t i = s; i >= 0; --i) consider(i, true);
        } else {
            for (int32_t i = s; i < limit; ++i) consider(i, true);
        }
    } else if (a >= 1) {
        for (int32_t i = s; i < limit; ++i) consider(i, false);
    } else {
        for (int32_t i = s; i >= 0; --i) consider(i, true);
    }
}

void VexUIScrollEndless::OnDestroy() {
    onDragingPage = nullptr;
    ClearScriptFunc();
}

}  // namespace quillon
