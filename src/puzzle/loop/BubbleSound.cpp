/*
 * Plays one entry of a sound id array from BubbleSound.h, picked by the caller's index or by a
 * random draw, through one bounds-checked helper.
 */
#include "puzzle/loop/BubbleSound.h"

#include <span>

#include "app/AudioSourceMgr.h"
#include "engine/Random.h"

namespace quillon {
namespace {

void PlayAt(std::span<const int32_t> ids, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= ids.size()) return;
    AudioSourceMgr::PlaySound(ids[static_cast<size_t>(index)], false, -1, -1, 0);
}

}  // namespace

void BubbleSound::PlayClearBubbles(int32_t index) { PlayAt(CLEAR_BUBBLES, index); }

void BubbleSound::BonusMatching(int32_t index) { PlayAt(BONUS_MATCH, index); }

// Range leaves out its upper end, so index 0 or 1 is drawn.
void BubbleSound::HitBalloonItem() { PlayAt(HIT_ITEM, engine::Random::Range(0, 2)); }

void BubbleSound::RandomParking() { PlayAt(HIT_PARKINGS, engine::Random::Range(0, 4)); }

}  // namespace quillon
