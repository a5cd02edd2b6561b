// The list container that a scroll view of side ScrollUpDown moves: its whole transform
// moves by each whole-unit step. It keeps an ordered list of its children, stacks
// children of different heights one below (or above) the other, jumps so that a given
// child sits at the list's base, and reports drag start, every step and drag end to its
// callbacks (which the script class of the list fills with script functions).
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "app/SharedList.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "ui/ScriptFuncTable.h"
#include "ui/UICallback.h"

namespace quillon {

class VexUIScrollView;

class VexUIScrollObjects : public engine::Behaviour {
    ENGINE_TYPE(VexUIScrollObjects, engine::Behaviour, "")
public:
    enum class Direction : int32_t { Down = 0, Up = 1 };
    static const engine::Type& DirectionType();
    using ChildList = SharedList<engine::Ref<engine::Transform>>;
    static constexpr size_t kScriptFuncCapacity = 5;

    VexUIScrollObjects();
    ~VexUIScrollObjects() override;
    static void DescribeFields(engine::FieldList& fields);

    // Order the children by name.
    bool sorted = false;
    // Leave inactive children out of the list.
    bool hideInactive = true;
    Direction direction = Direction::Down;
    // The spacing of RepositionNow.
    int32_t padding = 0;
    engine::Vector3 mBasedOnPos;

    UICallback<> onDragWithinBounds;
    UICallback<> onDragWhenFinished;
    UICallback<> onDragWhenStarted;
    // Can be set; nothing fires it.
    UICallback<> onDragAfterRecycle;

    // Links the scroll view above and takes its three callback slots.
    void Init();
    // The cached ordered children, filled from the direct children when empty.
    ChildList& children();
    static int32_t SortByName(const engine::Ref<engine::Transform>& left, const engine::Ref<engine::Transform>& right);

    void OnDragStarted();
    void OnDragScroll(const engine::Vector3& delta);
    void OnDragFinished();
    void ResetPosition(bool inst);
    // Moves the list so that child `index` sits where the list's origin was at its base.
    void RestrainScroll(int32_t index);
    void SetDragSvGap(float value);
    void RepositionNow();
    // Stacks `children` along y from the first one's y, rounded up, keeping x and z.
    static void RepositionVariableSize(const ChildList& children, int32_t spacing, Direction direction);

    void SetScriptFunc(std::string_view name, ScriptFunctionPtr function) {
        callbackFunc.Set(name, std::move(function));
    }
    void ClearScriptFunc() { callbackFunc.Clear(); }
    // Name to script function; it owns the handles it holds.
    ScriptFuncTable callbackFunc{kScriptFuncCapacity};

    VexUIScrollView* scrollView() const { return mScroll.get(); }

protected:
    void OnDestroy() override;

private:
    ChildList* mChildren;
    engine::Ref<VexUIScrollView> mScroll;
};

}  // namespace quillon
