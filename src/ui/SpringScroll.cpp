/*
 * Moves scrolled content toward an offset by interpolating a little further each frame. Begin
 * resets the travel and picks the step method by side, Start switches the component off when none
 * was picked, and Update runs the picked method. Two positions are kept apart, where the spring
 * stands and how much the scroll view was really given, and the closing step settles the
 * difference.
 */
#include "ui/SpringScroll.h"

#include "app/RealTime.h"
#include "engine/GameObject.h"
#include "toolkit/ToolkitMath.h"
#include "ui/VexUIScrollView.h"

namespace quillon {
namespace {
// A frame's step is handed out only when it is longer than this.
constexpr float kMinStep = 0.005f;
}  // namespace

void SpringScroll::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("target", &SpringScroll::target)
        .Field("strength", &SpringScroll::strength)
        .Field("mThresholdInst", &SpringScroll::mThresholdInst);
}

SpringScroll* SpringScroll::Begin(engine::GameObject* go, const engine::Vector3& offset, float strength, int32_t side) {
    if (!go) return nullptr;
    SpringScroll* sp = go->GetComponent<SpringScroll>();
    if (!sp) sp = go->AddComponent<SpringScroll>();
    sp->target = offset;
    sp->strength = strength;
    // Both totals go back to zero together; a leftover in mHanded would make the closing step,
    // target less mHanded, the wrong length.
    sp->mLastPos = {};
    sp->mHanded = {};
    sp->SetSpringDrag(side);
    if (!sp->enabled()) sp->set_enabled(true);
    return sp;
}

void SpringScroll::SetSpringDrag(int32_t side) {
    using Side = VexUIScrollView::SideEffect;
    const auto s = static_cast<Side>(side);
    onSpringDrag = s == Side::ScrollUpDown || s == Side::ScrollLoop ? &SpringScroll::SpringDrag_OnRoll : nullptr;
}

VexUIScrollView* SpringScroll::scrollView() {
    if (!mScroll) mScroll = GetComponent<VexUIScrollView>();
    return mScroll.get();
}

void SpringScroll::Start() {
    scrollView();
    if (!onSpringDrag) set_enabled(false);
}

void SpringScroll::Update() {
    if (onSpringDrag) (this->*onSpringDrag)();
}

void SpringScroll::SpringDrag_OnRoll() {
    VexUIScrollView* sv = scrollView();
    if (!sv) return;
    const engine::Vector3 before = mLastPos;
    mLastPos =
        engine::Vector3::Lerp(mLastPos, target, toolkit::ToolkitMath::SpringLerp(strength, RealTime::deltaTime()));
    if ((target - mLastPos).magnitude() <= mThresholdInst) {
        // The last step is all that was not handed out yet, once: the content ends on the
        // target, short steps that were held back included.
        set_enabled(false);
        mLastPos = target;
        const engine::Vector3 rest = target - mHanded;
        mHanded = target;
        sv->MoveRelative(rest);
        sv->SpringDrag();
        return;
    }
    const engine::Vector3 step = mLastPos - before;
    // A held-back step still counts in mLastPos but not in mHanded: after steps of 0.3 and 0.004,
    // mHanded is 0.3 and the closing step brings the missing 0.004.
    if (step.magnitude() <= kMinStep) return;
    mHanded += step;
    if (sv->MoveRelative(step)) sv->SpringDrag();
}

}  // namespace quillon
