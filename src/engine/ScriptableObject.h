// Base of data assets defined by game code: an engine object that is neither a scene
// object nor one of the engine's own asset kinds.
#pragma once

#include <string_view>

#include "engine/Object.h"

namespace engine {

class ScriptableObject : public Object {
    ENGINE_TYPE(ScriptableObject, Object, "Engine")
protected:
    explicit ScriptableObject(std::string_view name = {}) : Object(name) {}
};

}  // namespace engine
