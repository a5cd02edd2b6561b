// The trigger step that popups and jelly buttons share: an animator's state triggers are
// reset, then one is set, each only where the animator has a parameter of that name, so
// a trigger left over from an earlier state never fires after the new one.
#pragma once

#include <initializer_list>
#include <string_view>

#include "engine/Animator.h"

namespace quillon {

class AnimatorTriggers {
public:
    // Resets each of `resets` and then sets `trigger`, where `animator` has parameters of
    // those names; an empty `trigger` sets nothing.
    static void Retrigger(engine::Animator& animator, std::initializer_list<std::string_view> resets,
                          std::string_view trigger);
};

}  // namespace quillon
