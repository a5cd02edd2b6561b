/*
 * Walks the animator's parameters once, resetting the listed triggers as it meets them.
 */
#include "ui/AnimatorTriggers.h"

#include "app/GameDefine.h"

namespace quillon {

void AnimatorTriggers::Retrigger(engine::Animator& animator, std::initializer_list<std::string_view> resets,
                                 std::string_view trigger) {
    bool found = false;
    for (const engine::AnimatorParameter& parameter : animator.parameters()) {
        for (const std::string_view reset : resets) {
            if (GameDefine::StringCompare(parameter.name, reset)) animator.ResetTrigger(reset);
        }
        if (!trigger.empty() && GameDefine::StringCompare(parameter.name, trigger)) found = true;
    }
    // Set after the walk, so a trigger that is also in `resets` is not reset again after being
    // set.
    if (found) animator.SetTrigger(trigger);
}

}  // namespace quillon
