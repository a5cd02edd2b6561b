/*
 * Press, Drag and Scroll turn input into a drag plane, a momentum and a wheel amount, and
 * LateUpdate spends what is left as a glide that fades frame by frame. Drags, the glide and the
 * instant restriction all end in MoveRelative, which banks fractions, sends whole units to
 * `onDragScroll` and marks the bounds stale. Drag relies on an earlier Press for the plane, the
 * last hit point and the permission to move. The spring and pager paths do nothing until
 * ForcePreAwake has filled the matching link.
 */
#include "ui/VexUIScrollView.h"

#include <cmath>

#include "app/RealTime.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "toolkit/Camera.h"
#include "toolkit/ToolkitMath.h"
#include "ui/SpringScroll.h"
#include "ui/VexUIScrollEndless.h"
#include "ui/VexUIScrollObjects.h"

namespace quillon {
namespace {

using engine::Vector3;

// A step is handed out only when it is longer than this.
constexpr float kMinStep = 0.005f;
// Content further out than this counts as out of bounds while dragging.
constexpr float kElasticThreshold = 0.005f;
// An offset of at most this needs no restriction.
constexpr float kRestrictThreshold = 0.001f;
// Below this the momentum glide stops.
constexpr float kMinMomentum = 0.01f;
// Damps the momentum both during the glide and while a finger is down.
constexpr float kDampenStrength = 9;
// Rate at which the banked wheel amount eases to zero once LateUpdate feeds it into the momentum.
constexpr float kWheelSpringStrength = 20;
// Float noise in a run of fractional steps must not cost a whole unit: a gathered amount
// this close to a whole number counts as that number.
constexpr float kWholeUnitSnap = 1e-4f;

// The tolerance grows with the larger value but never drops under 1e-6, so a comparison with 0
// still works: 1e-7 counts as 0, while near 1000 a gap of just under 0.001 is accepted.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f);
}

// MoveRelative floors its sums, so 2.99995 would lose a unit without this: it lies 0.00005 from 3
// and becomes 3, whereas 2.9 stays as it is.
float SnapToWhole(float v) {
    const float whole = std::round(v);
    return std::fabs(v - whole) < kWholeUnitSnap ? whole : v;
}

float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

}  // namespace

// The numbers must stay equal to the SideEffect enumerators in the header; the same holds for the
// two tables below.
const engine::Type& VexUIScrollView::SideEffectType() {
    static const engine::Type type("VexUIScrollView", "SideEffect",
                                   {{"None", 0}, {"ScrollUpDown", 1}, {"ScrollLoop", 2}, {"ScrollTile", 3}});
    return type;
}

const engine::Type& VexUIScrollView::DragEffectType() {
    static const engine::Type type("VexUIScrollView", "DragEffect",
                                   {{"None", 0}, {"Momentum", 1}, {"MomentumAndSpring", 2}});
    return type;
}

const engine::Type& VexUIScrollView::ShowConditionType() {
    static const engine::Type type("VexUIScrollView", "ShowCondition",
                                   {{"Always", 0}, {"OnlyIfNeeded", 1}, {"WhenDragging", 2}});
    return type;
}

void VexUIScrollView::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("side", &VexUIScrollView::side, SideEffectType())
        .Field("restrictWithinPanel", &VexUIScrollView::restrictWithinPanel)
        .Field("disableDragIfFits", &VexUIScrollView::disableDragIfFits)
        .Field("dragEffect", &VexUIScrollView::dragEffect, DragEffectType())
        .Field("smoothDragStart", &VexUIScrollView::smoothDragStart)
        .Field("scale", &VexUIScrollView::scale)
        .Field("scrollWheelFactor", &VexUIScrollView::scrollWheelFactor)
        .Field("momentumAmount", &VexUIScrollView::momentumAmount)
        .Field("elasticDragEmulation", &VexUIScrollView::elasticDragEmulation)
        .Field("showScrollBars", &VexUIScrollView::showScrollBars, ShowConditionType());
}

VexUIScrollView* VexUIScrollView::FindAbove(const engine::Transform* t) {
    for (; t; t = t->parent()) {
        if (auto* sv = t->GetComponent<VexUIScrollView>()) return sv;
    }
    return nullptr;
}

void VexUIScrollView::ForcePreAwake() {
    mPanel = GetComponent<toolkit::Panel>();
    // Both links are dropped first, so a repeated call after `side` changed cannot leave the old
    // kind behind. At most one link is set afterwards, and None and ScrollTile leave both empty.
    mPaging.reset();
    mTarget.reset();
    if (side == SideEffect::ScrollLoop) {
        mPaging = gameObject()->GetComponentInChildren<VexUIScrollEndless>();
    } else if (side == SideEffect::ScrollUpDown) {
        mTarget = gameObject()->GetComponentInChildren<VexUIScrollObjects>();
    }
}

// Searches again as long as no panel is cached, so callers need not wait for ForcePreAwake.
toolkit::Panel* VexUIScrollView::panel() {
    if (!mPanel) mPanel = GetComponent<toolkit::Panel>();
    return mPanel.get();
}

bool VexUIScrollView::PanelClips() {
    toolkit::Panel* p = panel();
    return p && p->clipping() != toolkit::Clipping::None;
}

// Returns a reference to the cached member: a later recompute changes the values a caller still
// holds, so copy them before moving content.
const engine::Bounds& VexUIScrollView::bounds() {
    if (!mCalculatedBounds) {
        mCalculatedBounds = true;
        mBounds = toolkit::ToolkitMath::CalculateRelativeWidgetBounds(transform(), transform());
    }
    return mBounds;
}

// The clip region holds its centre in x and y and its full size in z and w. With centre 0 and
// width 400 the half extent is 200, so content from -150 to 150 fits, while a right edge at 210
// allows movement. An axis whose `scale` is 0 is ignored, however far its content reaches.
bool VexUIScrollView::shouldMove() {
    if (!disableDragIfFits) return true;
    toolkit::Panel* p = panel();
    const engine::Vector4 clip = p ? p->finalClipRegion() : engine::Vector4{};
    const float hx = clip.z != 0 ? clip.z * 0.5f : static_cast<float>(engine::Screen::width());
    const float hy = clip.w != 0 ? clip.w * 0.5f : static_cast<float>(engine::Screen::height());
    const engine::Bounds& b = bounds();
    const Vector3 lo = b.min(), hi = b.max();
    if (!Approximately(scale.x, 0) && (lo.x < clip.x - hx || hi.x > clip.x + hx)) return true;
    if (!Approximately(scale.y, 0) && (lo.y < clip.y - hy || hi.y > clip.y + hy)) return true;
    return false;
}

// Soft edges use up room on both sides, so they count as content: a width of 390 with softness 10
// becomes 410 and no longer fits a 400 wide region. Unlike shouldMove, this compares sizes only
// and ignores where the content lies.
bool VexUIScrollView::shouldMoveHorizontally() {
    toolkit::Panel* p = panel();
    if (!p) return false;
    float size = bounds().size().x;
    if (p->clipping() == toolkit::Clipping::SoftClip) size += p->clipSoftness().x * 2;
    return size > p->finalClipRegion().z;
}

bool VexUIScrollView::shouldMoveVertically() {
    toolkit::Panel* p = panel();
    if (!p) return false;
    float size = bounds().size().y;
    if (p->clipping() == toolkit::Clipping::SoftClip) size += p->clipSoftness().y * 2;
    return size > p->finalClipRegion().w;
}

// Raising mShouldMove lets LateUpdate glide even when shouldMove would refuse; the glide lowers it
// again when it runs out.
void VexUIScrollView::set_currentMomentum(const engine::Vector3& value) {
    mMomentum = value;
    mShouldMove = true;
}

void VexUIScrollView::Press(bool pressed) {
    if (smoothDragStart && pressed) {
        mDragStarted = false;
        mDragStartOffset = {};
    }
    if (!isActiveAndEnabled()) return;
    // Widgets can change without telling this view, so the fit test below needs bounds measured
    // afresh.
    InvalidateBounds();
    mShouldMove = shouldMove();
    if (!mShouldMove) return;
    mPressed = pressed;
    if (pressed) {
        // A new touch stops a running glide and drops pending wheel movement, so the content rests
        // under the finger.
        mMomentum = {};
        mScroll = 0;
        mLastPos = toolkit::Camera::lastWorldPosition;
        // The plane passes through the touched point and faces along the view's local z axis. Drag
        // intersects pointer rays with it, so content follows the finger even when the view is
        // tilted.
        mPlane = engine::Plane(transform()->rotation().Rotate({0, 0, -1}), mLastPos);
        return;
    }
    // A release only ends a drag that started.
    if (!mDragStarted) return;
    // Only the spring effect waits for the release; for the other effects Drag has already pulled
    // the content back at each step.
    if (restrictWithinPanel && PanelClips() && dragEffect == DragEffect::MomentumAndSpring) RestrictWithinBounds(false);
    onDragFinished();
}

void VexUIScrollView::Drag() {
    if (!isActiveAndEnabled() || !mShouldMove) return;
    toolkit::TouchInfo* touch = toolkit::Camera::currentTouch;
    engine::Camera* cam = toolkit::Camera::currentCamera;
    if (!touch || !cam) return;  // only inside the toolkit's processing
    touch->clickNotification = toolkit::ClickNotification::BasedOnDelta;

    engine::Vector2 at = touch->pos;
    if (smoothDragStart) {
        if (!mDragStarted) {
            mDragStarted = true;
            mDragStartOffset = touch->totalDelta;
            onDragStarted();
        }
        // The content does not jump by what the finger travelled before the drag began.
        at = at - mDragStartOffset;
    }
    const engine::Ray ray = cam->ScreenPointToRay({at.x, at.y, 0});
    float distance = 0;
    // When the ray misses the plane, mLastPos stays as it was, so the next hit covers the skipped
    // distance too.
    if (!mPlane.Raycast(ray, distance)) return;
    const Vector3 hit = ray.GetPoint(distance);
    Vector3 offset = hit - mLastPos;
    mLastPos = hit;

    engine::Transform* t = transform();
    // `scale` applies along the view's own axes, so the offset goes to local space, is scaled and
    // comes back to world space. A locked axis thus stays locked on a rotated view.
    if (offset.x != 0 || offset.y != 0)
        offset = t->TransformDirection(t->InverseTransformDirection(offset).Scale(scale));
    // With the default amount of 35 the target gains 0.02 × 35 = 0.7 of the offset, and the blend
    // takes 0.67 of that: a 10 unit step from rest leaves a momentum of 4.69.
    mMomentum = Vector3::Lerp(mMomentum, mMomentum + offset * (0.02f * momentumAmount), 0.67f);

    // Tested before this step moves anything, so the first step across the edge still counts in
    // full. Halving the momentum as well keeps a flick beyond the edge short.
    if (elasticDragEmulation && ConstrainOffset().magnitude() > kElasticThreshold) {
        MoveAbsolute(offset * 0.5f);
        mMomentum = mMomentum * 0.5f;
    } else {
        MoveAbsolute(offset);
    }
    // An instant restriction also clears the momentum, so a drag into the edge leaves no glide
    // behind.
    if (restrictWithinPanel && PanelClips() && dragEffect != DragEffect::MomentumAndSpring) RestrictWithinBounds(true);
    if (side == SideEffect::ScrollLoop) PagerMoveDrag();
}

void VexUIScrollView::Scroll(float delta) {
    if (!isActiveAndEnabled() || scrollWheelFactor == 0) return;
    mShouldMove = shouldMove();
    // A change of direction discards what is banked instead of working it off first: 0.6 banked,
    // then a delta of -0.1 at factor 2, gives -0.2 and not 0.4.
    if (Sign(mScroll) != Sign(delta)) mScroll = 0;
    mScroll += delta * scrollWheelFactor;
}

void VexUIScrollView::LateUpdate() {
    const float t = RealTime::deltaTime();
    if (!mShouldMove || mPressed) {
        mScroll = 0;
        // The returned movement is ignored on purpose: the finger moves the content, but the
        // momentum must still fade so that holding still before the release does not end in a
        // flick.
        toolkit::ToolkitMath::SpringDampen(mMomentum, kDampenStrength, t);
        return;
    }
    // The wheel acts through the momentum, against its sign: an amount of 2 takes 0.1 off each
    // axis with scale 1. Since the amount fades over several frames, one notch keeps pushing for a
    // while.
    mMomentum = mMomentum - scale * (mScroll * 0.05f);
    if (mMomentum.magnitude() > kMinMomentum) {
        mScroll = toolkit::ToolkitMath::SpringLerp(mScroll, 0, kWheelSpringStrength, t);
        // SpringDampen reduces mMomentum in place and returns the distance for this frame.
        MoveAbsolute(toolkit::ToolkitMath::SpringDampen(mMomentum, kDampenStrength, t));
        if (side == SideEffect::ScrollLoop) PagerMoveDrag();
        if (restrictWithinPanel && PanelClips()) RestrictWithinBounds(false);
    } else {
        mScroll = 0;
        mMomentum = {};
        // Later frames take the short branch until a press, a wheel step or set_currentMomentum
        // allows movement again.
        mShouldMove = false;
    }
}

void VexUIScrollView::MoveAbsolute(const engine::Vector3& offset) {
    const engine::Transform* t = transform();
    // Subtracting the transformed origin cancels the view's position and leaves only rotation and
    // scale: at a scale of 0.5, a world offset of 10 becomes 20 local units.
    MoveRelative(t->InverseTransformPoint(offset) - t->InverseTransformPoint({}));
}

bool VexUIScrollView::MoveRelative(const engine::Vector3& offset) {
    mBasedOnDelta += offset;
    mBasedOnDelta.x = SnapToWhole(mBasedOnDelta.x);
    mBasedOnDelta.y = SnapToWhole(mBasedOnDelta.y);
    // Floor keeps the remainder from 0 up to 1 for both directions: 0.4 banked plus 2.3 sends 2
    // and keeps 0.7, while -0.3 sends -1 and keeps 0.7. The z part is never sent.
    const Vector3 step{std::floor(mBasedOnDelta.x), std::floor(mBasedOnDelta.y), 0};
    // Taken off before the step goes out, so a holder that moves again starts from the rest.
    mBasedOnDelta.x -= step.x;
    mBasedOnDelta.y -= step.y;
    if (step.magnitude() > kMinStep) {
        // Marked stale before the call, so a holder that moves the content and then asks for the
        // bounds gets new ones.
        InvalidateBounds();
        onDragScroll(step);
    }
    // Reports the state of the cache, not the step itself: false if the holder of `onDragScroll`
    // already recomputed the bounds, true if they were stale before the call.
    return !mCalculatedBounds;
}

engine::Vector3 VexUIScrollView::ConstrainOffset() {
    toolkit::Panel* p = panel();
    if (!p) return {};
    const engine::Bounds& b = bounds();
    const Vector3 lo = b.min(), hi = b.max();
    return p->CalculateConstrainOffset({lo.x, lo.y}, {hi.x, hi.y});
}

// True means the content was out of bounds, even when no mover is linked and no spring starts.
bool VexUIScrollView::RestrictWithinBounds(bool instant) {
    const Vector3 k = ConstrainOffset();
    if (k.magnitude() <= kRestrictThreshold) return false;
    if (instant || dragEffect != DragEffect::MomentumAndSpring) {
        // The correction is cut into whole units too: with nothing banked, 3.4 moves the content
        // by 3 and keeps 0.4 for later.
        MoveRelative(k);
        mMomentum = {};
        mScroll = 0;
        return true;
    }
    if ((side == SideEffect::ScrollUpDown && mTarget) || (side == SideEffect::ScrollLoop && mPaging)) {
        // panel() cannot be null here, because ConstrainOffset gives zero without one and the
        // method has already returned. Scaling the offset keeps a locked axis out of the spring.
        SpringScroll::Begin(panel()->gameObject(), k.Scale(scale), kSpringStrength, static_cast<int32_t>(side));
    }
    return true;
}

void VexUIScrollView::PagerMoveDrag() {
    VexUIScrollEndless* pager = mPaging.get();
    if (!pager) return;
    toolkit::Panel* p = panel();
    pager->MoveDrag(p ? p->finalClipRegion() : engine::Vector4{});
}

void VexUIScrollView::SpringDrag() {
    if (isActiveAndEnabled()) PagerMoveDrag();
}

// Must follow ForcePreAwake; without a link nothing is stored.
void VexUIScrollView::SaveBasePosition() {
    if (VexUIScrollEndless* pager = mPaging.get()) {
        pager->mBasedOnPos = pager->transform()->localPosition();
    } else if (VexUIScrollObjects* list = mTarget.get()) {
        list->mBasedOnPos = list->transform()->localPosition();
    }
}

}  // namespace quillon
