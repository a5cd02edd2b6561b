// Starts named routines on a component under the nested-routine runner.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"

namespace quillon {

class CoroutineToolX {
public:
    // Starts BoostCoroutine(name, fn) hosted by `obj`; it ends when it finishes, when it
    // throws, or when the engine ends the routines of `obj`. The name labels the log only
    // (a stop by name does not find it) and is kept as a view: a literal or a static constant.
    static void X_StartBoostCoroutine(engine::Behaviour* obj, std::string_view name, engine::Routine fn);
};

}  // namespace quillon
