/*
 * Places the object at the path's start, ends whatever ran under its key, then builds one sequence
 * that scales and moves it.
 */
#include "puzzle/board/PopSlide.h"

#include "tween/Tweens.h"

namespace quillon::PopSlide {

void Play(engine::Transform* t, const std::array<engine::Vector3, 3>& path, float startScale, float scaleSeconds,
          float speed, std::string_view key, bool withCallbacks) {
    if (!t) return;
    t->set_position(path[0]);
    t->set_localScale(engine::Vector3::one() * startScale);
    // This must precede SetId below, or the new sequence would be completed too.
    tween::Tweens::Complete(key, withCallbacks);
    // Completing an earlier slide left the object at that slide's end, at unit scale.
    t->set_position(path[0]);
    t->set_localScale(engine::Vector3::one() * startScale);
    tween::Tween move = tween::Tweens::Path(t, path, speed, tween::PathType::Linear, kPathResolution);
    // Speed-based makes `speed` a distance per second instead of a duration, so longer paths take
    // longer.
    move.SetEase(tween::Ease::InSine).SetSpeedBased(true);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, tween::Tweens::ScaleLocal(t, 1, scaleSeconds)).Insert(0, std::move(move));
    seq.SetId(key).SetAutoKill(true);
}

}  // namespace quillon::PopSlide
