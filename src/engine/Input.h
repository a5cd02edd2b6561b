// Keys that went down this frame. Presses are injected (by tests and the
// executable) and count for the next frame that begins.
#pragma once

#include <vector>

namespace engine {

enum class KeyCode : int { None = 0, Backspace = 8, Return = 13, Escape = 27, Space = 32, Home = 278, Menu = 319 };

class Input {
public:
    static bool GetKeyDown(KeyCode key);
    static void InjectKeyDown(KeyCode key);
    static void BeginFrame();
    static void Reset();
};

}  // namespace engine
