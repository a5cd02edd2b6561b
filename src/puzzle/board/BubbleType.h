// The cell kinds of the board: the `t` of every cell record. The numbers are stored in
// level files, so they never change; the gaps between them are not kinds. Only the
// constants are used, never an instance.
#pragma once

#include <cstdint>

namespace quillon {

class BubbleType {
public:
    static constexpr int32_t Normal = 0;
    static constexpr int32_t IceCube = 1;
    static constexpr int32_t Copy = 2;
    static constexpr int32_t Spike = 3;
    static constexpr int32_t Morph = 4;
    static constexpr int32_t Lightning = 5;
    static constexpr int32_t FruitPackItem = 6;
    static constexpr int32_t Bomb = 7;
    static constexpr int32_t Rainbow = 8;
    static constexpr int32_t Cloud = 9;
    static constexpr int32_t Wood = 10;
    static constexpr int32_t Fusion = 11;
    static constexpr int32_t Rocket = 12;
    static constexpr int32_t GoldCoin = 13;
    static constexpr int32_t LargeBalloon = 14;
    static constexpr int32_t Pinata = 15;
    static constexpr int32_t Rope = 16;
    static constexpr int32_t ColorBottle = 17;
    static constexpr int32_t ColorMine = 18;
    static constexpr int32_t Leaves = 19;
    static constexpr int32_t GhostEnable = 20;
    static constexpr int32_t GhostDisable = 21;
    static constexpr int32_t WaterBomb = 22;
    static constexpr int32_t Wing = 23;
    static constexpr int32_t JuiceCupItem = 24;
    static constexpr int32_t RotaryWheel = 25;
    static constexpr int32_t Bee = 26;
    static constexpr int32_t Ladybird = 27;
    static constexpr int32_t PaperPlane = 28;
    static constexpr int32_t SpikeEnable = 30;
    static constexpr int32_t SpikeDisable = 31;
    static constexpr int32_t Waterballoon = 32;
    static constexpr int32_t BalloonBomb = 33;
    static constexpr int32_t BalloonRocket = 34;
    static constexpr int32_t BalloonRainbow = 35;
    // Proxy cells that fill the other cells of a multi-cell piece.
    static constexpr int32_t BoxingLargeBalloon = 40;
    static constexpr int32_t BoxingWood = 41;
    static constexpr int32_t BoxingIceCube = 42;
    static constexpr int32_t BoxingAI = 43;  // part of a large monster's body
    static constexpr int32_t Event = 50;
    static constexpr int32_t Paint = 60;
    static constexpr int32_t WaterFog = 70;
    // Monster cells, 2000 to 2008.
    static constexpr int32_t BlackCat = 2000;
    static constexpr int32_t Dog = 2001;
    static constexpr int32_t Worm = 2002;
    static constexpr int32_t Sparrow = 2003;
    static constexpr int32_t Tree = 2004;
    static constexpr int32_t Owl = 2005;
    static constexpr int32_t Glowworm = 2006;
    static constexpr int32_t Snake = 2007;
    static constexpr int32_t Spider = 2008;
    // Named, but never placed as monsters.
    static constexpr int32_t Yeti = 2009;
    static constexpr int32_t Eagle = 2010;
};

}  // namespace quillon
