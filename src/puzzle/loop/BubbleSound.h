// The sound ids of the puzzle (rows of the sound table) and the sounds drawn from a set:
// every draw takes the engine's seeded random stream, so a level replays its sounds.
#pragma once

#include <array>
#include <cstdint>

namespace quillon {

class BubbleSound {
public:
    static constexpr int32_t BUBBLE_POP = 601;
    static constexpr int32_t WATERBOMB = 682;
    static constexpr int32_t COPY = 681;
    static constexpr int32_t LIGHTNING = 634;
    static constexpr int32_t LEAVES = 633;
    static constexpr int32_t JUICE = 632;
    static constexpr int32_t BOX = 637;
    static constexpr int32_t ICE_CUBE = 629;
    static constexpr int32_t GOLD_COIN = 628;
    static constexpr int32_t BOTTLE_POP = 621;
    static constexpr int32_t WATER_POP = 635;
    static constexpr int32_t BOMB = 683;
    static constexpr int32_t BUBBLE_FALL = 691;
    static constexpr int32_t MINEBOMB = 636;
    static constexpr int32_t EDGE = 627;
    static constexpr int32_t WING = 684;
    static constexpr int32_t LAUNCH_BUBBLE = 643;
    static constexpr int32_t LAUNCH_RAINBOW = 644;
    static constexpr int32_t LAUNCH_ROCKET = 645;
    static constexpr int32_t LAUNCH_BOMB = 642;
    static constexpr int32_t SPIKE_POP = 691;

    static constexpr std::array<int32_t, 6> CLEAR_BUBBLES{609, 610, 611, 612, 613, 614};
    // The last entries repeat and are never drawn: the draws stop one short of the end.
    static constexpr std::array<int32_t, 3> HIT_ITEM{630, 631, 631};
    static constexpr std::array<int32_t, 5> HIT_PARKINGS{622, 623, 624, 625, 625};
    static constexpr std::array<int32_t, 5> BONUS_MATCH{603, 604, 605, 606, 607};

    // An index outside the array plays nothing.
    static void PlayClearBubbles(int32_t index);
    static void BonusMatching(int32_t index);
    // 630 or 631.
    static void HitBalloonItem();
    // One of 622 to 625: a shot that parks without a match.
    static void RandomParking();
};

}  // namespace quillon
