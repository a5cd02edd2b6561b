// Starts named routines on a component under the nested-routine runner.
#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace quillon {

class CoroutineToolX {
public:
    // Starts BoostCoroutine(name, fn) hosted by `obj`; it ends when it finishes, when it
    // throws, or when the engine ends the routines of `obj`.
    static void X_StartBoostCoroutine(engine::Behaviour* obj, std::string name, engine::Routine fn);
};

}  // namespace quillon
