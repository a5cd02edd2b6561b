// The board of the puzzle: three layers of cells (bubbles, covers, creators) over the
// lattice. For now it holds the kind tests, which read no board state, so any code may
// ask them at any time, and the reading of a cell's colour value `c`.
//
// A kind's layer follows from the tests: `IsCreatorType` kinds live in the creator
// layer, `IsCoverType` kinds in the cover layer, every other kind (proxies and monsters
// included) in the bubble layer.
#pragma once

#include <cstdint>

#include "puzzle/board/BubbleData.h"

namespace quillon {

class CrossBoard {
public:
    // Colour values: 0 to 6 one colour (red, green, blue, yellow, pink, orange, cyan);
    // 10 to 98 two colours, `c` = 10 × (second + 1) + first; 99 a random level colour,
    // replaced when the cell is made; 100 and above no colour.
    static constexpr int32_t cColorCount = 7;
    static constexpr int32_t cTwoColorMin = 10;
    static constexpr int32_t cRandomColor = 99;
    static constexpr int32_t cNoColorMin = 100;
    // A colour kind that levels hold although no kind constant names it.
    static constexpr int32_t cColorKind1000 = 1000;

    static constexpr bool IsTwoColor(int32_t c) { return c >= cTwoColorMin && c < cRandomColor; }
    static constexpr int32_t FirstColor(int32_t c) { return c % 10; }
    static constexpr int32_t SecondColor(int32_t c) { return c / 10 - 1 > 0 ? c / 10 - 1 : 0; }

    // Tests of a kind number.
    static bool IsNormalType(int32_t t);
    static bool IsColorType(int32_t t);
    static bool IsCoverType(int32_t t);
    static bool IsCreatorType(int32_t t);
    static bool IsGateKeeperType(int32_t t);
    // The proxies of balloons, wood and ice; not the monster body proxy `BoxingAI`.
    static bool IsBoxingBubble(int32_t t);
    // The kinds a monster may cover with fog.
    static bool IsCoverableColorType(int32_t t);
    // The kinds a monster may swap places with.
    static bool IsReplacementType(int32_t t);

    // Tests of a cell record; false for none.
    static bool IsBossAIBubble(const BubbleData::Bubble* bubble);
    // The multi-cell pieces that are not monsters: large ice, wood of two or more cells,
    // the large balloon.
    static bool IsLargeGridBalloon(const BubbleData::Bubble* bubble);
    static bool IsWingBalloon(const BubbleData::Bubble* bubble);
    static bool IsGhostType(const BubbleData::Bubble* bubble);
    // A bomb or rocket booster bubble.
    static bool IsItemAVE(const BubbleData::Bubble* bubble);
};

}  // namespace quillon
