// The `CheckArg` of the components that scripts attach to scene objects: the object's
// component of the class, found through the allocation-free lookup, or a new one added
// when it has none. Main thread only.
#pragma once

#include <stdexcept>

#include "app/GCOptimize.h"
#include "engine/GameObject.h"

namespace quillon {

template <class T>
T* CheckComponentArg(engine::GameObject* object) {
    if (!object) throw std::invalid_argument("CheckArg: no scene object");
    if (T* found = GCOptimize::X_GetComponent<T>(object)) return found;
    return object->AddComponent<T>();
}

}  // namespace quillon
