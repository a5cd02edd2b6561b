// Springs a scroll view's content over a given offset: every frame it hands the distance
// of that frame to the scroll view on its own object as a step (`MoveRelative`), and on
// the frame it comes within `mThresholdInst` of its target it hands all that it has not
// handed yet, once, and switches itself off, so the content ends exactly on the target.
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace quillon {

class VexUIScrollView;

class SpringScroll : public engine::Behaviour {
    ENGINE_TYPE(SpringScroll, engine::Behaviour, "")
public:
    SpringScroll() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The total offset to travel, in the scroll view's local space.
    engine::Vector3 target;
    float strength = 10;
    float mThresholdInst = 0.005f;
    // Distance travelled so far, from 0 toward `target`.
    engine::Vector3 mLastPos;

    // The spring on `go` (added when missing), restarted from 0 toward `offset`, and enabled.
    // `side` is the scroll view's SideEffect: only a list or a pager side gets a step.
    static SpringScroll* Begin(engine::GameObject* go, const engine::Vector3& offset, float strength, int32_t side);
    void SetSpringDrag(int32_t side);
    bool hasSpringDrag() const { return onSpringDrag != nullptr; }
    // The sum of the steps handed out since Begin.
    const engine::Vector3& handed() const { return mHanded; }

    void Start() override;
    void Update() override;

private:
    void SpringDrag_OnRoll();
    VexUIScrollView* scrollView();

    void (SpringScroll::*onSpringDrag)() = nullptr;
    engine::Vector3 mHanded;
    engine::Ref<VexUIScrollView> mScroll;
};

}  // namespace quillon
