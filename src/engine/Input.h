// Touches, mouse buttons, the mouse position and wheel, keys and typed text, as game code
// reads them during a frame. Nothing comes from a device here: tests and the executable
// inject what a device would report, and each injected change takes effect at the next
// frame that begins.
//
// A touch runs Began (the frame after PressTouch), then Moved in frames after a
// MoveTouch and Stationary in the others, then one frame of Ended (ReleaseTouch) or
// Canceled (CancelTouch), and is gone the frame after. A touch changes phase at most once
// a frame: a release injected in the frame of its press, or after a move in the same
// frame, waits for the next one, so a press and release between two frames give Began,
// then Ended. Moves of one frame add up. Mouse buttons and keys go the same way: down
// (and held) in one frame, up in a later one.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Home = 278,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    Menu = 319,
};

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One finger as the current frame reports it; positions in screen pixels from the bottom left.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static constexpr int kMouseButtons = 3;  // left, right, middle

    // Touches of this frame, in the order their fingers went down.
    static int touchCount();
    // The touch at `index`; a default touch outside the range.
    static Touch GetTouch(int index);

    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    // Wheel movement of this frame (y: positive away from the user).
    static Vector2 mouseScrollDelta();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Text typed in this frame; a backspace is "\b", the return key "\n".
    static const std::string& inputString();

    // Injection; each takes effect at the next frame. Ids of fingers already down, or
    // moves and releases of fingers that are not, are ignored then.
    static void PressTouch(int fingerId, Vector2 position);
    static void MoveTouch(int fingerId, Vector2 position);
    static void ReleaseTouch(int fingerId);
    static void CancelTouch(int fingerId);
    static void PressMouse(int button);
    static void ReleaseMouse(int button);
    static void SetMousePosition(Vector2 position);
    static void ScrollWheel(float delta);
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    // A key that goes down in the next frame and up in the one after.
    static void InjectKeyDown(KeyCode key);
    static void InjectText(std::string_view text);

    // Player-side: applies what was injected since the last frame.
    static void BeginFrame();
    static void Reset();
};

}  // namespace engine
