// An animation clip, known by its name. Headless: a clip keys nothing.
#pragma once

#include <string_view>

#include "engine/Object.h"

namespace engine {

class AnimationClip final : public Object {
    ENGINE_TYPE(AnimationClip, Object, "Engine")
private:
    explicit AnimationClip(std::string_view name = {}) : Object(name) {}
    friend class Object;
};

}  // namespace engine
