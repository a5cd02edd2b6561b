// What an animator plays: its states and parameters come with the controller assets
// that derive from it.
#pragma once

#include <string_view>

#include "engine/Object.h"

namespace engine {

class RuntimeAnimatorController : public Object {
    ENGINE_TYPE(RuntimeAnimatorController, Object, "Engine")
protected:
    explicit RuntimeAnimatorController(std::string_view name = {}) : Object(name) {}
    friend class Object;
};

}  // namespace engine
