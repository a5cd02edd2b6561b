// The drawn sounds: only the first entries of a set are drawn, all of them come up, and a
// seed replays the same sounds; the indexed sounds ignore an index outside their set.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "engine/Random.h"
#include "puzzle/loop/BubbleSound.h"
#include "support/SoundLog.h"

namespace {

using quillon::BubbleSound;

std::vector<int32_t> Draws(int32_t seed, const std::function<void()>& play) {
    testsupport::SoundLog sounds;
    engine::Random::InitState(seed);
    for (int i = 0; i < 200; ++i) play();
    return sounds.ids();
}

TEST(BubbleSoundTest, DrawsComeFromTheSeededStream) {
    struct Case {
        std::function<void()> play;
        std::set<int32_t> ids;
    };
    const Case cases[] = {
        {BubbleSound::RandomParking, {622, 623, 624, 625}},
        {BubbleSound::HitBalloonItem, {630, 631}},
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> first = Draws(7, c.play);
        EXPECT_EQ(std::set<int32_t>(first.begin(), first.end()), c.ids);
        EXPECT_EQ(Draws(7, c.play), first);
    }
}

TEST(BubbleSoundTest, IndexedSoundsPlayTheirEntryOrNothing) {
    testsupport::SoundLog sounds;
    BubbleSound::PlayClearBubbles(0);
    BubbleSound::PlayClearBubbles(5);
    BubbleSound::PlayClearBubbles(6);
    BubbleSound::BonusMatching(4);
    BubbleSound::BonusMatching(-1);
    EXPECT_EQ(sounds.ids(), (std::vector<int32_t>{609, 614, 607}));
}

}  // namespace
