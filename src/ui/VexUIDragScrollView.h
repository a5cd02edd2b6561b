// Sits on a collider under a scroll view and forwards the toolkit's press, drag and
// scroll notifications to it. The drag's delta is not passed: the scroll view reads the
// touch itself.
#pragma once

#include "engine/Behaviour.h"
#include "toolkit/EventReceiver.h"

namespace quillon {

class VexUIScrollView;

class VexUIDragScrollView : public engine::Behaviour, public toolkit::EventReceiver {
    ENGINE_TYPE(VexUIDragScrollView, engine::Behaviour, "")
public:
    VexUIDragScrollView() = default;
    static void DescribeFields(engine::FieldList& fields);

    // The scroll view to forward to; when unset, the nearest one on this object or above.
    engine::Ref<VexUIScrollView> draggablePanel;

    VexUIScrollView* scrollView() const { return mScroll.get(); }

    void Start() override;
    void OnPress(bool pressed) override;
    void OnDrag(engine::Vector2 delta) override;
    void OnScroll(float delta) override;

private:
    VexUIScrollView* Target() const;

    engine::Ref<VexUIScrollView> mScroll;
};

}  // namespace quillon
