// Turns drags, flicks, wheel deltas and spring-backs into movement of a clipping panel's
// content. It never moves its own object: movement is gathered in its local space, cut
// into whole units and handed as steps to the one content mover it is linked to (a list
// container or an endless pager) through `onDragScroll`; then it keeps the content inside
// the clip region, at once or with a spring (SpringScroll). Input comes from the toolkit's
// press, drag and scroll notifications through VexUIDragScrollView on colliders below.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Bounds.h"
#include "engine/Math.h"
#include "engine/Plane.h"
#include "toolkit/Panel.h"
#include "ui/UICallback.h"

namespace quillon {

class VexUIScrollObjects;
class VexUIScrollEndless;

class VexUIScrollView : public engine::Behaviour {
    ENGINE_TYPE(VexUIScrollView, engine::Behaviour, "")
public:
    // Which content mover is linked: a list (ScrollUpDown), a pager (ScrollLoop) or none.
    enum class SideEffect : int32_t { None = 0, ScrollUpDown = 1, ScrollLoop = 2, ScrollTile = 3 };
    enum class DragEffect : int32_t { None = 0, Momentum = 1, MomentumAndSpring = 2 };
    // Carried by `showScrollBars`; nothing draws scroll bars.
    enum class ShowCondition : int32_t { Always = 0, OnlyIfNeeded = 1, WhenDragging = 2 };
    static const engine::Type& SideEffectType();
    static const engine::Type& DragEffectType();
    static const engine::Type& ShowConditionType();

    // Springs started by the scroll view and its pagers.
    static constexpr float kSpringStrength = 13;
    // The tag of a content mover's extra child that is no page and no list entry.
    static constexpr std::string_view kHideWithIn = "HideWithIn";

    // The nearest scroll view on `t` or above it; null when none.
    static VexUIScrollView* FindAbove(const engine::Transform* t);

    VexUIScrollView() = default;
    static void DescribeFields(engine::FieldList& fields);

    SideEffect side = SideEffect::ScrollUpDown;
    bool restrictWithinPanel = true;
    bool disableDragIfFits = false;
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    bool smoothDragStart = true;
    // Per-axis multiplier of drag movement in local space; 0 locks an axis.
    engine::Vector3 scale{1, 1, 1};
    // Multiplier of wheel deltas; 0 turns the wheel off.
    float scrollWheelFactor = 0;
    float momentumAmount = 35;
    // Halve drag movement while the content is out of bounds.
    bool elasticDragEmulation = true;
    ShowCondition showScrollBars = ShowCondition::OnlyIfNeeded;

    // Single slots: whoever sets one replaces the previous holder.
    UICallback<> onDragFinished;
    UICallback<const engine::Vector3&> onDragScroll;  // the whole-unit step
    UICallback<> onDragStarted;

    // Caches the panel and links the first content mover of the kind `side` names on this
    // object or below it. The content movers call it from their own initialisation.
    void ForcePreAwake();

    toolkit::Panel* panel();
    // The content bounds in local space: every widget under this transform, recomputed
    // only when marked stale.
    const engine::Bounds& bounds();
    void InvalidateBounds() { mCalculatedBounds = false; }
    bool shouldMove();
    bool shouldMoveHorizontally();
    bool shouldMoveVertically();
    const engine::Vector3& currentMomentum() const { return mMomentum; }
    void set_currentMomentum(const engine::Vector3& value);

    // Input steps, from the forwarder.
    void Press(bool pressed);
    void Drag();
    void Scroll(float delta);

    // `offset` in world space.
    void MoveAbsolute(const engine::Vector3& offset);
    // `offset` in local space. True when the bounds are stale (a step went out).
    bool MoveRelative(const engine::Vector3& offset);
    bool RestrictWithinBounds(bool instant);
    // The panel's constrain offset for the current bounds; zero without a panel.
    engine::Vector3 ConstrainOffset();
    // Lets a linked pager recycle after a spring step.
    void SpringDrag();
    // Keeps the content mover's local position as its base (after a clip region resize).
    void SaveBasePosition();

    VexUIScrollObjects* target() const { return mTarget.get(); }
    VexUIScrollEndless* paging() const { return mPaging.get(); }
    bool isPressed() const { return mPressed; }
    // The movement gathered and not yet handed out.
    const engine::Vector3& basedOnDelta() const { return mBasedOnDelta; }
    float scrollAmount() const { return mScroll; }

    // The momentum glide.
    void LateUpdate() override;

private:
    bool PanelClips();
    // Lets a linked pager recycle when the view scrolls a pager.
    void PagerMoveDrag();

    bool mCalculatedBounds = false;
    engine::Ref<toolkit::Panel> mPanel;
    engine::Plane mPlane;
    engine::Vector3 mBasedOnDelta;
    engine::Vector3 mLastPos;
    bool mPressed = false;
    engine::Vector3 mMomentum;
    float mScroll = 0;
    engine::Bounds mBounds;
    bool mShouldMove = false;
    engine::Vector2 mDragStartOffset;
    bool mDragStarted = false;
    engine::Ref<VexUIScrollObjects> mTarget;
    engine::Ref<VexUIScrollEndless> mPaging;
};

}  // namespace quillon
