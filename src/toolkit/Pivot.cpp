/*
 * Lists the pivots by name for the engine's type data and turns each into origin fractions.
 */
#include "toolkit/Pivot.h"

namespace toolkit {

const engine::Type& PivotType() {
    static const engine::Type type("Toolkit", "Pivot",
                                   {{"TopLeft", 0},
                                    {"Top", 1},
                                    {"TopRight", 2},
                                    {"Left", 3},
                                    {"Center", 4},
                                    {"Right", 5},
                                    {"BottomLeft", 6},
                                    {"Bottom", 7},
                                    {"BottomRight", 8}});
    return type;
}

engine::Vector2 PivotOffset(Pivot pivot) {
    const auto v = static_cast<int>(pivot);
    if (v < 0 || v > 8) return {0.5f, 0.5f};
    // Values run row by row from the top, three to a row: Right (5) is column 2, row 1, which
    // gives (1, 0.5).
    const float x = static_cast<float>(v % 3) * 0.5f;
    const float y = 1 - static_cast<float>(v / 3) * 0.5f;
    return {x, y};
}

}  // namespace toolkit
