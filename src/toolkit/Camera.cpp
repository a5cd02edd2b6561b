/*
 * Turns touches and mouse state into events on the receivers of the object under the pointer.
 * ProcessInput sorts the enabled cameras, runs the touches, then the mouse, and then shows a
 * tooltip that has come due. Each pointer keeps a TouchInfo record from press to release; Raycast
 * finds the object under it and ProcessPress derives press, selection, drag, drop and click from
 * the record. Hover, selection, tooltip and the camera list live in one State shared by all
 * cameras. The current camera and touch are set before events go out and cleared when ProcessInput
 * ends.
 */
#include "toolkit/Camera.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "toolkit/EventReceiver.h"
#include "toolkit/Panel.h"
#include "toolkit/Toolkit.h"
#include "toolkit/Widget.h"

namespace toolkit {
namespace {

struct State {
    State() {
        hits.reserve(64);
        touches.reserve(10);
    }
    std::vector<Camera*> cameras;
    std::vector<engine::RaycastHit> hits;  // scratch of each ray
    // currentTouch points into this vector, and growth beyond the reserved ten moves the records,
    // so ProcessTouches sets the pointer anew for each finger.
    std::vector<TouchInfo> touches;        // records are reused by later fingers
    // One record per button, so that several buttons can be held with separate presses.
    std::array<TouchInfo, engine::Input::kMouseButtons> mouse;
    engine::Vector2 mousePos;
    bool mouseSeen = false;
    engine::Ref<engine::GameObject> hovered;
    engine::Ref<engine::GameObject> selected;
    // One tooltip at a time: the object it is for, when it shows, whether it shows.
    engine::Ref<engine::GameObject> tooltip;
    float tooltipAt = 0;
    bool tooltipShown = false;
};

State& S() {
    static State state;
    return state;
}

// Calls `call` on every enabled receiver on `go`; stops as soon as `go` is destroyed.
template <class Call>
void Notify(engine::GameObject* go, const Call& call) {
    // Objects that are inactive or on their way out get no events, so callers may pass null or a
    // stale target without checking.
    if (!go || go->destroyed() || go->destroyPending() || !go->activeInHierarchy()) return;
    const engine::Ref<engine::GameObject> keep(go);
    // The size is read again on each pass because a receiver may add or remove components while it
    // is being called.
    for (size_t i = 0; i < go->components().size(); ++i) {
        engine::Component* c = go->components()[i];
        auto* receiver = dynamic_cast<EventReceiver*>(c);
        if (!receiver || c->destroyPending()) continue;
        if (auto* b = dynamic_cast<engine::Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        call(*receiver);
        // The reference is tested first: once it is empty, `go` may no longer be touched.
        if (!keep || go->destroyPending()) return;
    }
}

void ShowTooltip(bool show) {
    State& s = S();
    if (s.tooltipShown == show) return;
    // Stored before the receivers run, so a nested call with the same value returns at once.
    s.tooltipShown = show;
    Notify(s.tooltip.get(), [show](EventReceiver& r) { r.OnTooltip(show); });
}

// The tooltip of `go` shows after the delay at rest; a shown one hides first.
void ScheduleTooltip(engine::GameObject* go) {
    // Hiding must come before the target is replaced, because ShowTooltip notifies whatever object
    // is stored. A null `go` leaves no tooltip pending.
    ShowTooltip(false);
    State& s = S();
    s.tooltip = go;
    s.tooltipAt = engine::Time::unscaledTime() + Camera::tooltipDelay;
}

void CancelTooltip() {
    ShowTooltip(false);
    S().tooltip.reset();
}

// Lowest raycast depth of the enabled widgets under `t`.
bool LowestWidgetDepth(const engine::Transform* t, int& depth) {
    bool found = false;
    for (const engine::Transform* child : t->children()) {
        const engine::GameObject* go = child->gameObject();
        // An inactive child is skipped with its whole subtree, while a disabled widget is only
        // left out itself and its children are still searched.
        if (!go->activeSelf()) continue;
        if (const Widget* w = go->GetComponent<Widget>(); w && w->enabled()) {
            depth = found ? std::min(depth, w->raycastDepth()) : w->raycastDepth();
            found = true;
        }
        int below = 0;
        if (LowestWidgetDepth(child, below)) {
            depth = found ? std::min(depth, below) : below;
            found = true;
        }
    }
    return found;
}

// Tries the object's own enabled widget, then the lowest one beneath it, then the panel it belongs
// to. A panel of depth 2 gives 2000. An object with none of these ranks at 0.
int HitDepth(const engine::GameObject* go) {
    if (const Widget* w = go->GetComponent<Widget>(); w && w->enabled()) return w->raycastDepth();
    int depth = 0;
    if (LowestWidgetDepth(go->transform(), depth)) return depth;
    if (const Panel* p = Panel::Find(go->transform())) return p->depth() * 1000;
    return 0;
}

// Every enabled panel from the object up to the root must contain the point, so a hit that an
// outer panel clips away doesn't count.
bool InsideClipping(const engine::GameObject* go, const engine::Vector3& point) {
    for (const engine::Transform* t = go->transform(); t; t = t->parent()) {
        const Panel* p = t->gameObject()->GetComponent<Panel>();
        if (p && p->isActiveAndEnabled() && !p->IsInsideClip(point)) return false;
    }
    return true;
}

// Looks for the finger's live record before taking a free one, since a free slot may come earlier
// in the list. The result may be unused and hold no valid id; the caller then has to call Begin.
TouchInfo& TouchFor(int id) {
    auto& list = S().touches;
    for (TouchInfo& t : list) {
        if (t.inUse && t.id == id) return t;
    }
    for (TouchInfo& t : list) {
        if (!t.inUse) return t;
    }
    list.emplace_back();
    return list.back();
}

// A new press starts from a clean record.
void Begin(TouchInfo& t, int id, engine::Vector2 pos) {
    t = TouchInfo{};
    t.id = id;
    t.pos = pos;
    t.lastPos = pos;
    t.inUse = true;
    t.touchBegan = true;
}

}  // namespace

void Camera::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("eventReceiverMask", &Camera::eventReceiverMask)
        .Field("useMouse", &Camera::useMouse)
        .Field("useTouch", &Camera::useTouch)
        .Field("rangeDistance", &Camera::rangeDistance);
}

engine::Camera* Camera::cachedCamera() const {
    // The lookup is repeated on each call until a camera component is found.
    if (!mCamera) const_cast<Camera*>(this)->mCamera = GetComponent<engine::Camera>();
    return mCamera.get();
}

// Insertion sort, highest depth first: depths 1, 3, 2 become 3, 2, 1. The strict comparison keeps
// cameras of equal depth in the order they were enabled, and one without an engine camera sinks to
// the end.
void Camera::SortList() {
    auto& l = S().cameras;
    auto depthOf = [](const Camera* c) {
        const engine::Camera* e = c->cachedCamera();
        return e ? e->depth() : -std::numeric_limits<float>::infinity();
    };
    for (size_t i = 1; i < l.size(); ++i) {
        Camera* c = l[i];
        size_t j = i;
        while (j > 0 && depthOf(l[j - 1]) < depthOf(c)) {
            l[j] = l[j - 1];
            --j;
        }
        l[j] = c;
    }
}

const std::vector<Camera*>& Camera::list() {
    // Sorted on each call, because a camera's depth can change without this list being told.
    SortList();
    return S().cameras;
}

Camera* Camera::FindCameraForLayer(int layer) {
    // The mask has 32 bits, so a layer outside 0 to 31 would make the shift invalid. Layer 5 tests
    // the bit of value 32.
    if (layer < 0 || layer > 31) return nullptr;
    for (Camera* c : list()) {
        const engine::Camera* e = c->cachedCamera();
        if (e && (static_cast<unsigned>(e->cullingMask()) & (1u << layer))) return c;
    }
    return nullptr;
}

bool Camera::IsHighlighted(const engine::GameObject* go) {
    if (!go) return false;
    State& s = S();
    if (currentScheme == ControlScheme::Mouse) return s.hovered.get() == go;
    for (const TouchInfo& t : s.touches) {
        if (t.inUse && t.current.get() == go) return true;
    }
    return false;
}

engine::GameObject* Camera::hoveredObject() { return S().hovered.get(); }
engine::GameObject* Camera::selectedObject() { return S().selected.get(); }

// ProcessInput clears currentTouch before it returns, so a drag in progress reads as false between
// its calls.
bool Camera::isDragging() { return currentTouch && currentTouch->dragStarted; }

// Goes through the cameras from the highest depth down and stops at the first one with an accepted
// hit, so an object seen by a lower camera can't win, whatever its widget depth. Within one camera
// the greatest depth wins over distance: depth 1010 at 3 units beats 1005 at 2.
engine::GameObject* Camera::Raycast(engine::Vector2 screenPos) {
    State& s = S();
    engine::Camera* first = nullptr;
    for (Camera* cam : list()) {
        engine::Camera* eng = cam->cachedCamera();
        if (!cam->isActiveAndEnabled() || !eng || !eng->isActiveAndEnabled()) continue;
        if (!eng->pixelRect().Contains(screenPos)) continue;
        // Remembers the topmost camera under the pointer, so that a miss still leaves a camera for
        // the press to refer to.
        if (!first) {
            first = eng;
            current = cam;
        }
        const engine::Ray ray = eng->ScreenPointToRay({screenPos.x, screenPos.y, 0});
        const float range = cam->rangeDistance > 0 ? cam->rangeDistance : eng->farClipPlane() - eng->nearClipPlane();
        // An object must be both drawn by the camera and wanted by its event mask.
        const int mask = eng->cullingMask() & cam->eventReceiverMask;
        engine::Physics::RaycastAll(ray, range, mask, s.hits);
        int best = -1, bestDepth = 0;
        for (size_t i = 0; i < s.hits.size(); ++i) {
            const engine::GameObject* go = s.hits[i].gameObject();
            if (!go || !InsideClipping(go, s.hits[i].point)) continue;
            const int depth = HitDepth(go);
            // Hits come nearest first, so a tie keeps the nearer one.
            if (best < 0 || depth > bestDepth) {
                best = static_cast<int>(i);
                bestDepth = depth;
            }
        }
        if (best >= 0) {
            lastHit = s.hits[static_cast<size_t>(best)];
            lastWorldPosition = lastHit.point;
            currentCamera = eng;
            current = cam;
            return lastHit.gameObject();
        }
    }
    currentCamera = first;
    return nullptr;
}

void Camera::ProcessInput() {
    SortList();
    if (S().cameras.empty()) return;
    bool touch = false, mouse = false;
    // The flags are gathered before any event goes out, since a receiver may disable a camera and
    // thereby change the list.
    for (const Camera* c : S().cameras) {
        touch = touch || c->useTouch;
        mouse = mouse || c->useMouse;
    }
    if (touch) ProcessTouches();
    if (mouse) ProcessMouse();
    State& s = S();
    if (s.tooltip && !s.tooltipShown && engine::Time::unscaledTime() >= s.tooltipAt) ShowTooltip(true);
    currentTouch = nullptr;
    currentTouchID = 0;
    current = nullptr;
    currentCamera = nullptr;
}

void Camera::ProcessTouches() {
    const int count = engine::Input::touchCount();
    for (int i = 0; i < count; ++i) {
        const engine::Touch touch = engine::Input::GetTouch(i);
        TouchInfo& t = TouchFor(touch.fingerId);
        const bool began = touch.phase == engine::TouchPhase::Began;
        const bool canceled = touch.phase == engine::TouchPhase::Canceled;
        const bool ended = touch.phase == engine::TouchPhase::Ended || canceled;
        // A finger first seen in the middle of a gesture gets a record too, but without a Began
        // phase ProcessPress sends it no events.
        if (began || !t.inUse) {
            Begin(t, touch.fingerId, touch.position);
        } else {
            t.touchBegan = false;
            t.lastPos = t.pos;
            t.delta = touch.position - t.pos;
            t.pos = touch.position;
        }
        currentScheme = ControlScheme::Touch;
        t.last = t.current;
        t.current = Raycast(t.pos);
        currentTouch = &t;
        currentTouchID = t.id;
        ProcessPress(t, began, ended, canceled);
        // Gives the record back for a later finger.
        if (ended) t = TouchInfo{};
    }
}

void Camera::ProcessMouse() {
    State& s = S();
    const engine::Vector2 pos = engine::Input::mousePosition();
    const bool moved = !s.mouseSeen || !(pos == s.mousePos);
    const float wheel = engine::Input::mouseScrollDelta().y;
    bool buttons = false, held = false;
    for (int b = 0; b < engine::Input::kMouseButtons; ++b) {
        buttons = buttons || engine::Input::GetMouseButtonDown(b) || engine::Input::GetMouseButton(b) ||
                  engine::Input::GetMouseButtonUp(b);
        held = held || engine::Input::GetMouseButton(b);
    }
    // A pointer that neither moves nor clicks needs no new ray.
    if (!moved && !buttons && wheel == 0) return;
    s.mouseSeen = true;
    s.mousePos = pos;
    currentScheme = ControlScheme::Mouse;
    engine::GameObject* hit = Raycast(pos);

    // Hover stays frozen while a button is held, so the object under the press keeps it during a
    // drag. The new object is stored before either side is notified.
    if (!held && s.hovered.get() != hit) {
        engine::GameObject* old = s.hovered.get();
        s.hovered = hit;
        Notify(old, [](EventReceiver& r) { r.OnHover(false); });
        Notify(hit, [](EventReceiver& r) { r.OnHover(true); });
        ScheduleTooltip(hit);
    } else if (moved && !held) {
        // Moving over the same object restarts the delay, so the tooltip waits for the pointer to
        // rest.
        ScheduleTooltip(s.hovered.get());
    }

    for (int b = 0; b < engine::Input::kMouseButtons; ++b) {
        const bool down = engine::Input::GetMouseButtonDown(b), up = engine::Input::GetMouseButtonUp(b);
        TouchInfo& t = s.mouse[static_cast<size_t>(b)];
        if (down) {
            // Buttons 0, 1 and 2 get the ids -1, -2 and -3.
            Begin(t, -1 - b, pos);
        } else if (t.inUse) {
            t.touchBegan = false;
            t.lastPos = t.pos;
            t.delta = pos - t.pos;
            t.pos = pos;
        } else {
            continue;
        }
        t.last = t.current;
        t.current = hit;
        currentTouch = &t;
        currentTouchID = t.id;
        ProcessPress(t, down, up, false);
        if (up) t = TouchInfo{};
    }
    if (wheel != 0) Notify(s.hovered.get(), [wheel](EventReceiver& r) { r.OnScroll(wheel); });
}

// Events go out in a fixed order: press and selection, drag start, drag out and over, drag, then
// on release drag end, drop, press end and click. References are read again after handlers have
// run, because a handler may destroy the object.
void Camera::ProcessPress(TouchInfo& t, bool pressed, bool released, bool canceled) {
    State& s = S();
    const float dragThreshold = t.isMouse() ? mouseDragThreshold : touchDragThreshold;
    const float clickThreshold = t.isMouse() ? mouseClickThreshold : touchClickThreshold;
    if (pressed) {
        t.pressStarted = true;
        t.pressed = t.current;
        t.dragged = t.current;
        t.pressedCam = currentCamera;
        t.clickNotification = ClickNotification::BasedOnDelta;
        if (t.isMouse()) {
            CancelTooltip();
        } else {
            ScheduleTooltip(t.pressed.get());
        }
        Notify(t.pressed.get(), [](EventReceiver& r) { r.OnPress(true); });
        engine::GameObject* now = t.pressed.get();
        // A press on empty space gives a null object here, which clears the selection.
        if (s.selected.get() != now) {
            engine::GameObject* old = s.selected.get();
            s.selected = now;
            Notify(old, [](EventReceiver& r) { r.OnSelect(false); });
            Notify(now, [](EventReceiver& r) { r.OnSelect(true); });
        }
        // A press and release seen in the same call falls through, so a quick tap still gets its
        // release and click.
        if (!released) return;
    }
    if (!t.pressStarted) return;
    // Moves and releases are seen from the camera of the press.
    if (engine::Camera* cam = t.pressedCam.get()) currentCamera = cam;

    if (!pressed && !(t.delta == engine::Vector2{})) {
        // Sums vectors, so it measures the net distance from the press: moves of (3, 0) and (0, 4)
        // give 5, while going out 30 and back gives 0.
        t.totalDelta += t.delta;
        if (!t.isMouse()) ScheduleTooltip(t.dragStarted ? nullptr : t.pressed.get());
    }
    if (!t.dragStarted && t.totalDelta.magnitude() > dragThreshold) {
        t.dragStarted = true;
        if (!t.isMouse()) CancelTooltip();
        Notify(t.dragged.get(), [](EventReceiver& r) { r.OnDragStart(); });
    }
    if (t.dragStarted) {
        engine::GameObject* dragged = t.dragged.get();
        if (t.current.get() != t.last.get()) {
            Notify(t.last.get(), [dragged](EventReceiver& r) { r.OnDragOut(dragged); });
            Notify(t.current.get(), [dragged](EventReceiver& r) { r.OnDragOver(dragged); });
        }
        // Carries this frame's movement only; the distance covered before the threshold was passed
        // isn't included.
        const engine::Vector2 delta = t.delta;
        if (!(delta == engine::Vector2{})) Notify(dragged, [delta](EventReceiver& r) { r.OnDrag(delta); });
    }
    if (!released) return;

    if (!t.isMouse()) CancelTooltip();
    engine::GameObject* dragged = t.dragged.get();
    if (t.dragStarted) {
        Notify(dragged, [](EventReceiver& r) { r.OnDragEnd(); });
        engine::GameObject* over = t.current.get();
        // A cancelled touch still ends its drag but drops nothing, and an object is never dropped
        // on itself.
        if (!canceled && over && over != dragged) Notify(over, [dragged](EventReceiver& r) { r.OnDrop(dragged); });
    }
    engine::GameObject* pressedObj = t.pressed.get();
    Notify(pressedObj, [](EventReceiver& r) { r.OnPress(false); });
    // Click and drag thresholds are independent. With a drag threshold of 4 and a click threshold
    // of 10, a total of 6 both starts a drag and still clicks, provided the pointer is over the
    // pressed object.
    const bool click = t.clickNotification == ClickNotification::Always ||
                       (t.clickNotification == ClickNotification::BasedOnDelta && t.totalDelta.magnitude() <= clickThreshold);
    if (!canceled && click && pressedObj && t.current.get() == pressedObj) {
        Notify(pressedObj, [](EventReceiver& r) { r.OnClick(); });
    }
    t.pressStarted = false;
    t.dragStarted = false;
    t.pressed.reset();
    t.dragged.reset();
}

void Camera::OnEnable() {
    // Paired with the Release in OnDisable. The camera is appended unsorted; SortList puts it in
    // place before use.
    Toolkit::Retain();
    S().cameras.push_back(this);
}

void Camera::OnDisable() {
    std::erase(S().cameras, this);
    // Keeps the shared pointer from outliving a camera disabled by one of its own events.
    if (current == this) current = nullptr;
    Toolkit::Release();
}

}  // namespace toolkit
