// The pager that a scroll view of side ScrollLoop moves: a long row or column of pages
// shown through a small ring of page slots (ScrollSurface). Every step of the scroll view
// moves the slots; when the row has travelled more than a page spacing and a slot has
// left the clip region by more than two spacings, slots move to the other end of the row
// and take the next page indices, and their scripts redraw after the frame. In
// centre-on-child mode (every page its own slot) a drag's end springs to the slot
// nearest the origin and reports its page.
//
// A slot whose page index lies outside 0 .. PAGING_NUM - 1 is inactive.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ObjectTemplate.h"
#include "ui/ScriptFuncTable.h"
#include "ui/UICallback.h"

namespace quillon {

class ScrollSurface;
class VexUIScrollView;

class VexUIScrollEndless : public engine::Behaviour {
    ENGINE_TYPE(VexUIScrollEndless, engine::Behaviour, "")
public:
    // Horizontal: pages grow toward +x; Vertical: toward -y; VerticalBottom: toward +y.
    enum class Side : uint8_t { Horizontal = 0, Vertical = 1, VerticalBottom = 2 };
    static const engine::Type& SideType();
    static constexpr size_t kScriptFuncCapacity = 5;

    VexUIScrollEndless() = default;
    static void DescribeFields(engine::FieldList& fields);

    // Centring tolerance in local units.
    int32_t mSegSurf = 70;
    // The slot last centred, -1 when none.
    int32_t mCenterOnLastIndex = -1;
    Side side = Side::Horizontal;
    // The template of the slots; it carries a ScrollSurface.
    engine::Ref<engine::ObjectTemplate> slotTemplate;
    // Distance between neighbouring pages, in local units.
    int32_t spacing = 210;
    int32_t SURFACE_NUM = 0;
    std::vector<engine::Ref<ScrollSurface>> mPagedSlots;
    // Ring index of the head: the slot with the lowest page index.
    int32_t pagedCar = 0;
    int32_t PAGING_NUM = 5;
    int32_t mArrangeCapacity = 0;
    // Content movement since the last recycling.
    engine::Vector3 mBasedOnDelta;
    engine::Vector3 mBasedOnPos;
    // Base position of the "HideWithIn" child.
    engine::Vector3 mBasedOnTe{0, 40, 6};
    // Position of slot 0 along the axis.
    float mBaseSoftness = 2;
    // Gets the page index of a slot that was centred.
    UICallback<int32_t> onDragingPage;
    // Name to script function; it owns the handles it holds.
    ScriptFuncTable callbackFunc{kScriptFuncCapacity};

    // Links the scroll view above and takes its step slot.
    void ForceAwake();
    // Makes the slots, all inactive until SetCapacity.
    void Init();
    void SetCapacity(int32_t maxCount);
    void ResetPosition();
    const std::vector<engine::Ref<ScrollSurface>>& GetTab() const { return mPagedSlots; }
    int32_t Capa() const { return mArrangeCapacity; }
    int32_t GapOnSurf() const { return mSegSurf; }
    void set_GapOnSurf(int32_t value) { mSegSurf = value; }
    bool centerOnChild() const { return mCenterOnChild; }
    void set_centerOnChild(bool value);
    void SetDragScroll(float delta);
    void SetDragMomentum(float value);
    bool disableDragIfNoPaged() const { return PAGING_NUM <= 0; }
    static void SetScrollSurface(ScrollSurface* slot, bool active);

    // Recycling; `clipRange` is the panel's final clip region (centre x, y; width, height).
    void MoveDrag(const engine::Vector4& clipRange);
    // The scroll view's step.
    void OnDragScroll(const engine::Vector3& delta);
    // Gives the slots the pages around `index` and brings `index` into view at once.
    void RestrainScroll(int32_t index);
    void SetCenterOnIndex(int32_t item);
    void OnMomentumFinished();
    void HorizontalCenterOnChild(int32_t& page, ScrollSurface*& closest);
    void VerticalCenterOnChild(int32_t& page, ScrollSurface*& closest);
    // A slot's position in the space of the pager's parent.
    engine::Vector3 BasedToPos(const engine::Transform* t) const;
    static int32_t IndexCompareFunc(int32_t left, int32_t right) { return left - right; }

    void SetScriptFunc(std::string_view name, ScriptFunctionPtr function) {
        callbackFunc.Set(name, std::move(function));
    }
    void ClearScriptFunc() { callbackFunc.Clear(); }

    VexUIScrollView* scrollView() const { return mScroll.get(); }
    ScrollSurface* head() const;
    ScrollSurface* tail() const;

protected:
    void OnDestroy() override;

private:
    int32_t SlotCount() const { return static_cast<int32_t>(mPagedSlots.size()); }
    ScrollSurface* Slot(int32_t ringIndex) const;
    bool IsPage(int32_t page) const { return page >= 0 && page < PAGING_NUM; }
    // The slot's place after Init or ResetPosition, keeping `z`.
    engine::Vector3 SlotPosition(int32_t i, float z) const;
    engine::Vector3 ForwardStep() const;
    // Moves `m` slots to the far end of the row (forward) or to the near end.
    void Recycle(int32_t m, bool forward);
    // Springs the content so that `slot` sits at the origin and reports its page.
    void CenterOn(ScrollSurface* slot, int32_t page);
    // A centre search: `horizontal` reads x, else y. Limits every scan to existing pages
    // that have a slot.
    void CenterOnChild(bool horizontal, int32_t& page, ScrollSurface*& closest);

    bool mCenterOnChild = false;
    bool mSpacingReported = false;
    engine::Ref<engine::Transform> mHideWithIn;
    engine::Ref<VexUIScrollView> mScroll;
};

}  // namespace quillon
