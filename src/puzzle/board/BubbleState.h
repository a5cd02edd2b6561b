// The states of a bubble view object, the values of `BubbleWidget::mBubbleState`. The
// puzzle writes the state before it starts an animation; the view object sets only
// `Stay` itself. Only the constants are used, never an instance.
#pragma once

#include <cstdint>

namespace quillon {

class BubbleState {
public:
    static constexpr int32_t Stay = 0;
    static constexpr int32_t Match = 1;
    static constexpr int32_t Lightning = 2;
    static constexpr int32_t Bomb = 3;
    static constexpr int32_t Rainbow = 4;
    static constexpr int32_t Drop = 5;
    static constexpr int32_t Spike = 6;
    static constexpr int32_t LightningMatch = 7;
    static constexpr int32_t BombMatch = 8;
    static constexpr int32_t RainbowMatch = 9;
    static constexpr int32_t Copy = 10;  // as a binding's initial state: the copy effect plays
    static constexpr int32_t Cloud = 11;
    static constexpr int32_t Pinata = 12;
    static constexpr int32_t Link = 13;    // held, marked by the floating search
    static constexpr int32_t Unlink = 14;  // floating, marked by the floating search
    static constexpr int32_t Rocket = 15;
    static constexpr int32_t RocketMatch = 16;
    static constexpr int32_t WaterBomb = 17;
    static constexpr int32_t WaterBombMatch = 18;
    static constexpr int32_t ColorMine = 19;
    static constexpr int32_t ColorMineMatch = 20;
    static constexpr int32_t ColorBottle = 21;
    static constexpr int32_t ColorBottleMatch = 22;  // dyed by a colour bottle instead of popped
    static constexpr int32_t Fly = 23;
    static constexpr int32_t PaperPlaneMatch = 24;
    static constexpr int32_t PaperPlane = 25;
};

}  // namespace quillon
