// The current scene: the root objects a scene load made, destroyed together when the
// next scene replaces them.
#pragma once

#include <vector>

#include "engine/GameObject.h"

namespace quillon {

class Scene1 {
public:
    std::vector<engine::Ref<engine::GameObject>> mObjs;

    // Lists `go` unless it is listed already.
    void Add(engine::GameObject* go);
    // Stops the sounds, then destroys every listed object that is still alive.
    void EndScene();
    // Stops every sound and the music; a failure is logged.
    void ReSet();
};

}  // namespace quillon
