/*
 * Queues injected input and turns it into per-frame state. The injection calls only append to
 * pending lists; BeginFrame clears the last frame's one-frame marks, then runs each pending event
 * through Blocked and Apply and keeps those that must wait for another frame. The queries read the
 * result from one static State, which is shared without locking, so calls must not overlap between
 * threads.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int kKeyCodes = 512;

// IsTouch compares by order, so the touch kinds must stay first, with TouchCancel the last of
// them.
enum class Kind : unsigned char {
    TouchPress,
    TouchMove,
    TouchRelease,
    TouchCancel,
    MousePress,
    MouseRelease,
    MousePosition,
    Wheel,
    KeyPress,
    KeyRelease
};

struct Event {
    Kind kind;
    int id = 0;  // finger, button or key code
    Vector2 position;
    float value = 0;
};

struct TouchSlot {
    Touch touch;
    bool changed = false;  // its phase changed in this frame
};

struct State {
    State() {
        pending.reserve(32);
        deferred.reserve(32);
        touches.reserve(10);
    }
    std::vector<Event> pending;   // injected, applied at the next frame
    std::vector<Event> deferred;  // scratch: events that wait one more frame
    std::vector<TouchSlot> touches;
    // A changed bit marks a button whose down or up is already reported in this frame, so a second
    // change must wait. Held bits last across frames; BeginFrame clears the other three sets.
    std::bitset<Input::kMouseButtons> mouseHeld, mouseDown, mouseUp, mouseChanged;
    Vector2 mousePosition;
    Vector2 scroll;
    std::bitset<kKeyCodes> keyHeld, keyDown, keyUp, keyChanged;
    std::string text;
    std::string pendingText;
};

State& S() {
    static State state;
    return state;
}

bool IsTouch(Kind k) { return k <= Kind::TouchCancel; }
bool IsMouseButton(Kind k) { return k == Kind::MousePress || k == Kind::MouseRelease; }
bool IsKey(Kind k) { return k == Kind::KeyPress || k == Kind::KeyRelease; }

// Events of one finger, button or key keep their order: once one waits, the later ones wait too.
bool Blocked(const State& s, const Event& e) {
    for (const Event& d : s.deferred) {
        if (d.id != e.id) continue;
        // Ids are told apart only within a family: finger 0 and mouse button 0 share a number, and
        // neither may hold up the other.
        if ((IsTouch(d.kind) && IsTouch(e.kind)) || (IsMouseButton(d.kind) && IsMouseButton(e.kind)) ||
            (IsKey(d.kind) && IsKey(e.kind))) {
            return true;
        }
    }
    return false;
}

TouchSlot* FindTouch(State& s, int id) {
    for (TouchSlot& t : s.touches) {
        if (t.touch.fingerId == id) return &t;
    }
    return nullptr;
}

// Applies one event; false when it must wait for the next frame.
bool Apply(State& s, const Event& e) {
    switch (e.kind) {
        case Kind::TouchPress: {
            // A slot that changed in this frame may have just ended, so the press waits. A release
            // and a new press in one frame thus give Ended, then Began once BeginFrame has removed
            // the old slot.
            if (TouchSlot* t = FindTouch(s, e.id)) return !t->changed;  // already down: ignored
            s.touches.push_back({{e.id, e.position, {}, TouchPhase::Began}, true});
            return true;
        }
        case Kind::TouchMove: {
            TouchSlot* t = FindTouch(s, e.id);
            if (!t) return true;
            // A move may join earlier moves of this frame, but must not overwrite Began or an end
            // phase before game code has seen it.
            if (t->changed && t->touch.phase != TouchPhase::Moved) return false;
            // Needs the old position, so it comes before the next line. From (10, 10), moves to
            // (13, 10) and (15, 10) add 3 and 2, a delta of (5, 0).
            t->touch.deltaPosition += e.position - t->touch.position;
            t->touch.position = e.position;
            t->touch.phase = TouchPhase::Moved;
            t->changed = true;
            return true;
        }
        case Kind::TouchRelease:
        case Kind::TouchCancel: {
            TouchSlot* t = FindTouch(s, e.id);
            if (!t) return true;
            if (t->changed) return false;
            t->touch.phase = e.kind == Kind::TouchRelease ? TouchPhase::Ended : TouchPhase::Canceled;
            t->changed = true;
            return true;
        }
        case Kind::MousePress:
        case Kind::MouseRelease: {
            // The index is not checked here; PressMouse and ReleaseMouse queue only ids that pass
            // ValidButton.
            const auto b = static_cast<size_t>(e.id);
            if (s.mouseChanged[b]) return false;
            const bool press = e.kind == Kind::MousePress;
            // A repeated press, or a release of a button not held, is used up without marking a
            // change, so a real change can still follow in the same frame.
            if (s.mouseHeld[b] == press) return true;
            s.mouseHeld[b] = press;
            (press ? s.mouseDown : s.mouseUp)[b] = true;
            s.mouseChanged[b] = true;
            return true;
        }
        case Kind::KeyPress:
        case Kind::KeyRelease: {
            const auto k = static_cast<size_t>(e.id);
            if (s.keyChanged[k]) return false;
            const bool press = e.kind == Kind::KeyPress;
            if (s.keyHeld[k] == press) return true;
            s.keyHeld[k] = press;
            (press ? s.keyDown : s.keyUp)[k] = true;
            s.keyChanged[k] = true;
            return true;
        }
        case Kind::MousePosition:
            s.mousePosition = e.position;
            return true;
        case Kind::Wheel:
            s.scroll.y += e.value;
            return true;
    }
    return true;
}

bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtons; }
bool ValidKey(KeyCode key) { return static_cast<int>(key) > 0 && static_cast<int>(key) < kKeyCodes; }
size_t KeyIndex(KeyCode key) { return static_cast<size_t>(key); }

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    // The default touch reads as finger 0 in phase Began, so callers should compare the index with
    // touchCount.
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)].touch;
}

bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && S().mouseDown[static_cast<size_t>(button)]; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && S().mouseHeld[static_cast<size_t>(button)]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().mouseUp[static_cast<size_t>(button)]; }
Vector2 Input::mousePosition() { return S().mousePosition; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && S().keyDown[KeyIndex(key)]; }
bool Input::GetKey(KeyCode key) { return ValidKey(key) && S().keyHeld[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && S().keyUp[KeyIndex(key)]; }
const std::string& Input::inputString() { return S().text; }

void Input::PressTouch(int fingerId, Vector2 position) { S().pending.push_back({Kind::TouchPress, fingerId, position, 0}); }
void Input::MoveTouch(int fingerId, Vector2 position) { S().pending.push_back({Kind::TouchMove, fingerId, position, 0}); }
void Input::ReleaseTouch(int fingerId) { S().pending.push_back({Kind::TouchRelease, fingerId, {}, 0}); }
void Input::CancelTouch(int fingerId) { S().pending.push_back({Kind::TouchCancel, fingerId, {}, 0}); }

void Input::PressMouse(int button) {
    if (ValidButton(button)) S().pending.push_back({Kind::MousePress, button, {}, 0});
}
void Input::ReleaseMouse(int button) {
    if (ValidButton(button)) S().pending.push_back({Kind::MouseRelease, button, {}, 0});
}
void Input::SetMousePosition(Vector2 position) { S().pending.push_back({Kind::MousePosition, 0, position, 0}); }
void Input::ScrollWheel(float delta) { S().pending.push_back({Kind::Wheel, 0, {}, delta}); }

void Input::PressKey(KeyCode key) {
    if (ValidKey(key)) S().pending.push_back({Kind::KeyPress, static_cast<int>(key), {}, 0});
}
void Input::ReleaseKey(KeyCode key) {
    if (ValidKey(key)) S().pending.push_back({Kind::KeyRelease, static_cast<int>(key), {}, 0});
}
// The release waits a frame because the press has just changed the key. If the key was already
// held, the press does nothing and the release can take effect in that same frame.
void Input::InjectKeyDown(KeyCode key) {
    PressKey(key);
    ReleaseKey(key);
}
void Input::InjectText(std::string_view text) { S().pendingText.append(text); }

void Input::BeginFrame() {
    State& s = S();
    // Finished touches must go before the loop below, which would otherwise turn them Stationary
    // and keep them.
    std::erase_if(s.touches, [](const TouchSlot& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (TouchSlot& t : s.touches) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {};
        t.changed = false;
    }
    s.mouseDown.reset();
    s.mouseUp.reset();
    s.mouseChanged.reset();
    s.keyDown.reset();
    s.keyUp.reset();
    s.keyChanged.reset();
    s.scroll = {};
    s.text.swap(s.pendingText);
    s.pendingText.clear();

    for (const Event& e : s.pending) {
        // Blocked is asked first, so that once an event waits, a later one of the same finger or
        // key cannot overtake it. A press, release and press of one key injected together take
        // three frames.
        if (Blocked(s, e) || !Apply(s, e)) s.deferred.push_back(e);
    }
    s.pending.clear();
    // The waiting events now head the next batch, ahead of newer injections, and deferred is empty
    // again.
    s.pending.swap(s.deferred);
}

// Held keys, buttons and touches vanish without an up or Ended being reported, and queued events
// are dropped.
void Input::Reset() {
    State& s = S();
    s.pending.clear();
    s.deferred.clear();
    s.touches.clear();
    s.mouseHeld.reset();
    s.mouseDown.reset();
    s.mouseUp.reset();
    s.mouseChanged.reset();
    s.keyHeld.reset();
    s.keyDown.reset();
    s.keyUp.reset();
    s.keyChanged.reset();
    s.mousePosition = {};
    s.scroll = {};
    s.text.clear();
    s.pendingText.clear();
}

}  // namespace engine
