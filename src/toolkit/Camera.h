// The toolkit's camera: sits beside an engine camera and turns touches and the mouse into
// notifications (EventReceiver.h) for the colliders under the finger. Once a frame,
// before the every-frame callbacks, the toolkit casts a ray through each finger from the
// cameras, highest depth first: the first camera with a hit on its layers (its culling
// mask and event mask) decides. Of its hits, those outside a soft-clipping panel's final
// region are left out; the highest depth wins (panel depth × 1000 + widget depth of the
// collider's object: its own widget, else the lowest of the widgets below it, else its
// panel's depth × 1000), then the nearest.
//
// A touch (or mouse button) gives press on the object under it; a move past the drag
// threshold gives drag start to the pressed object, then drag with each move, drag over
// and drag out as the finger crosses objects; the release gives drag end, drop on the
// object under the finger (after a drag), release, and click when released over the
// pressed object and the click notification allows it. A press selects its object. The
// mouse also gives hover to the object under the pointer, scroll to it, and tooltip after
// it rests there for the tooltip delay (a finger held still on its pressed object gets the
// tooltip too). Mouse buttons 0, 1, 2 are touch ids -1, -2, -3. Delivery to an object
// that is destroyed during it stops at once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Physics.h"

namespace toolkit {

enum class ControlScheme : int32_t { Mouse = 0, Touch = 1, Controller = 2 };
// Whether a release over the pressed object clicks: never, always, or only when the
// finger did not travel past the click threshold.
enum class ClickNotification : int32_t { None = 0, Always = 1, BasedOnDelta = 2 };

// One finger or mouse button as the toolkit follows it.
struct TouchInfo {
    int id = 0;
    engine::Vector2 pos;        // screen pixels
    engine::Vector2 lastPos;    // at the previous event
    engine::Vector2 delta;      // since the previous event
    engine::Vector2 totalDelta; // since the press
    engine::Ref<engine::GameObject> last;     // under the finger at the previous event
    engine::Ref<engine::GameObject> current;  // under the finger now
    engine::Ref<engine::GameObject> pressed;
    engine::Ref<engine::GameObject> dragged;
    engine::Ref<engine::Camera> pressedCam;   // the camera that saw the press
    ClickNotification clickNotification = ClickNotification::Always;
    bool touchBegan = false;
    bool pressStarted = false;
    bool dragStarted = false;
    bool inUse = false;
    bool isMouse() const { return id < 0; }
};

class Camera : public engine::Behaviour {
    ENGINE_TYPE(Camera, engine::Behaviour, "Toolkit")
public:
    // In pixels; the drag threshold starts a drag, the click threshold ends a click based on delta.
    static inline float mouseDragThreshold = 4;
    static inline float mouseClickThreshold = 10;
    static inline float touchDragThreshold = 40;
    static inline float touchClickThreshold = 40;
    // Seconds at rest before the tooltip.
    static inline float tooltipDelay = 1;

    Camera() = default;
    static void DescribeFields(engine::FieldList& fields);

    // Layers whose colliders receive notifications, besides the engine camera's culling mask.
    int eventReceiverMask = -1;
    bool useMouse = true;
    bool useTouch = true;
    // Longest ray; the engine camera's clip range when not above 0.
    float rangeDistance = -1;

    engine::Camera* cachedCamera() const;

    // Enabled toolkit cameras, highest depth first.
    static const std::vector<Camera*>& list();
    // The toolkit camera whose engine camera sees `layer`; null when none.
    static Camera* FindCameraForLayer(int layer);
    // Hovered by the mouse, or under a finger that is down.
    static bool IsHighlighted(const engine::GameObject* go);

    // The finger or button being processed (null outside the processing) and its id.
    static inline TouchInfo* currentTouch = nullptr;
    static inline int currentTouchID = 0;
    // The toolkit and engine camera that saw the current event, during the processing.
    static inline Camera* current = nullptr;
    static inline engine::Camera* currentCamera = nullptr;
    static inline ControlScheme currentScheme = ControlScheme::Touch;
    static engine::GameObject* hoveredObject();
    static engine::GameObject* selectedObject();
    // The last hit, and where it was.
    static inline engine::RaycastHit lastHit;
    static inline engine::Vector3 lastWorldPosition;
    // True while the current touch has passed its drag threshold.
    static bool isDragging();

    // The object hit at a screen point (null for none); sets `lastHit` and `currentCamera`.
    static engine::GameObject* Raycast(engine::Vector2 screenPos);
    // The frame's processing; the toolkit runs it before the every-frame callbacks.
    static void ProcessInput();

    void OnEnable() override;
    void OnDisable() override;

private:
    static void ProcessTouches();
    static void ProcessMouse();
    static void ProcessPress(TouchInfo& t, bool pressed, bool released, bool canceled);
    static void SortList();

    engine::Ref<engine::Camera> mCamera;
};

}  // namespace toolkit
