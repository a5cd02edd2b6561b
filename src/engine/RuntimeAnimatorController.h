// What an animator plays: the states and parameters come with the controller assets
// that derive from it (AnimatorController, and its clip override). A bare one has no
// states, and an animator bound to it plays nothing.
#pragma once

#include <string_view>

#include "engine/Object.h"

namespace engine {

class AnimationClip;
class AnimatorController;

class RuntimeAnimatorController : public Object {
    ENGINE_TYPE(RuntimeAnimatorController, Object, "Engine")
public:
    // The controller that holds the states; null for none.
    virtual const AnimatorController* graph() const { return nullptr; }
    // The clip `state` of `layer` plays; null for none.
    virtual AnimationClip* Clip(int /*layer*/, int /*state*/) const { return nullptr; }

protected:
    explicit RuntimeAnimatorController(std::string_view name = {}) : Object(name) {}
    friend class Object;
};

}  // namespace engine
