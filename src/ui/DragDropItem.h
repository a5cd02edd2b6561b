// Drag and drop of UI objects. A `DragDropItem` lets a finger pick its object up, carry
// it over the screen and drop it on another object (a `DragDropSurface`) or on nothing.
// Each item has a home station: the parent and local position it came from, to which it
// returns on release unless `StayWhenRelease` is set. While carried it sits under the
// screen-wide `DragDropRoot` enabled last, so that it draws above the other widgets;
// with no root enabled it stays under its own parent and follows the finger there.
//
// The toolkit's camera sends the press, drag start, drag and drag end; the right and
// middle mouse buttons (touch ids -2 and -3) never drag. A drag ends by the finger's
// drag end, StopDragging, the component's disable (released over the object under the
// finger) or the loss of application focus (released over nothing); each runs the same
// release. Main thread only.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Collider.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Plane.h"
#include "script/runtime/TypeOf.h"
#include "toolkit/EventReceiver.h"
#include "ui/ScriptFuncTable.h"

namespace quillon {

class DragDropItem : public engine::Behaviour, public toolkit::EventReceiver {
    ENGINE_TYPE(DragDropItem, engine::Behaviour, "")
public:
    static constexpr int kNoTouch = -100;
    static constexpr size_t kScriptFuncCapacity = 5;
    static constexpr std::string_view kOnDragDropStart = "OnDragDropStart";
    static constexpr std::string_view kOnDragDropRelease = "OnDragDropRelease";

    using StartCallback = std::function<void(engine::GameObject* item)>;
    using ReleaseCallback = std::function<void(engine::GameObject* item, engine::GameObject* surface)>;

    DragDropItem() = default;
    // Templates: "smoothDragStart". The two stay flags are the scripts'; creation clears them.
    static void DescribeFields(engine::FieldList& fields);

    // Subtract the finger's travel before the drag began, so that the item does not jump.
    bool smoothDragStart = true;
    StartCallback onDragDropStart;
    ReleaseCallback onDragDropRelease;

    // The 3D collider's enabled state, else the 2D one's, else false.
    bool interactable() const;
    void set_interactable(bool on);
    bool StayWhenRelease() const { return mStayWhenRelease; }
    void set_StayWhenRelease(bool stay) { mStayWhenRelease = stay; }
    bool StayDragFree() const { return mStayDragFree; }
    void set_StayDragFree(bool free) { mStayDragFree = free; }
    // Its parent is the drag-drop root.
    bool Staying() const;
    bool isDragging() const { return mIsDragging; }
    const engine::Vector3& basedStation() const { return mBasedStation; }
    engine::Transform* homeParent() const { return mParent.get(); }

    // Ends a drag under way and releases the item over `go`.
    void StopDragging(engine::GameObject* go);
    // The home station from a world point; with `constraint` pushed inside the home
    // parent's clipping panel, and left as it is when the parent clips nothing.
    void SnapToStation(const engine::Vector3& worldPos, bool constraint);
    // Clears StayWhenRelease and sends the item home.
    void RecycleStation();
    virtual void StartDragging();

    // The item of `go`, added when it has none; null for none.
    static DragDropItem* GetScript(engine::GameObject* go);
    // Stores `func` (none allowed) under `k`; a function stored there before is released.
    void SetScriptFunc(std::string_view k, ScriptFunctionPtr func);
    void ClearScriptFunc();
    const ScriptFuncTable& scriptFuncs() const { return callbackFunc; }

    // The items between drag start and release.
    static const std::vector<DragDropItem*>& draggedItems() { return sDraggedItems; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;

    void OnPress(bool isPressed) override;
    void OnDragStart() override;
    void OnDrag(engine::Vector2 delta) override;
    void OnDragEnd() override;

private:
    // The toolkit's current event is one this item takes: not the right or middle button.
    static bool IgnoredTouch();
    // The event comes from the finger that drives the drag.
    bool OwnTouch() const;
    // A drag ended by something other than the finger: no press or release will follow.
    void ForceRelease(engine::GameObject* surface);
    void Release(engine::GameObject* surface);
    void SendHome();
    void SetColliderEnabled(bool on);

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<engine::GameObject> mGo;
    bool mIsDragging = false;
    bool mPressed = false;
    engine::Ref<engine::Transform> mParent;
    engine::Plane mPlane;
    int mDragID = kNoTouch;
    engine::Vector2 mDragStartOffset;
    engine::Vector3 mLastPos;
    bool mStayWhenRelease = false;
    bool mStayDragFree = false;
    engine::Ref<engine::Collider> mCollider;
    engine::Ref<engine::Collider2D> mCollider2D;
    engine::Vector3 mBasedStation;
    // What was under the finger at the last drag event, for a release the finger did not send.
    engine::Ref<engine::GameObject> mUnderFinger;
    ScriptFuncTable callbackFunc{kScriptFuncCapacity};

    static inline std::vector<DragDropItem*> sDraggedItems;
};

// The screen-wide parent of carried items.
class DragDropRoot : public engine::Behaviour {
    ENGINE_TYPE(DragDropRoot, engine::Behaviour, "")
public:
    DragDropRoot() = default;
    // The transform of the root enabled last; none once that root is disabled.
    static engine::Transform* root() { return sRoot.get(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline engine::Ref<engine::Transform> sRoot;
    static inline engine::Ref<DragDropRoot> sRootComponent;
};

class DragDropContainer : public engine::Behaviour {
    ENGINE_TYPE(DragDropContainer, engine::Behaviour, "")
public:
    DragDropContainer() = default;
    static void DescribeFields(engine::FieldList& fields);
    // Its own transform from its first frame, unless set.
    engine::Ref<engine::Transform> reparentTarget;
    void Start() override;
};

// Marks an object that accepts drops; the drop itself does nothing here.
class DragDropSurface : public engine::Behaviour, public toolkit::EventReceiver {
    ENGINE_TYPE(DragDropSurface, engine::Behaviour, "")
public:
    DragDropSurface() = default;
    void OnDrop(engine::GameObject* dragged) override {}
};

}  // namespace quillon
