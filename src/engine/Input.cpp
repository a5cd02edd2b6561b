#include "engine/Input.h"

#include <algorithm>

namespace engine {
namespace {
struct Keys {
    std::vector<KeyCode> pending;
    std::vector<KeyCode> down;
};
Keys& State() {
    static Keys keys;
    return keys;
}
}  // namespace

bool Input::GetKeyDown(KeyCode key) {
    const auto& down = State().down;
    return std::find(down.begin(), down.end(), key) != down.end();
}

void Input::InjectKeyDown(KeyCode key) { State().pending.push_back(key); }

void Input::BeginFrame() {
    Keys& k = State();
    k.down.clear();
    k.down.swap(k.pending);
}

void Input::Reset() {
    State().pending.clear();
    State().down.clear();
}

}  // namespace engine
