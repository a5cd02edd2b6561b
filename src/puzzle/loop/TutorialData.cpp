/*
 * Holds the tutorial rows and finds one by level and step. The rows differ only in their key,
 * picture, arrow type and mask; Row fills in the rest.
 */
#include "puzzle/loop/TutorialData.h"

#include <algorithm>

namespace quillon {
namespace {

constexpr float kWindowY = -250;

constexpr TutorialData::Tutorial Row(int32_t num, int32_t step, std::string_view message, std::string_view arrowType,
                                     bool mask) {
    return {num, step, "", message, arrowType, "Small", ArrowDirection::None, true, {}, mask, true, kWindowY};
}

}  // namespace

const std::array<TutorialData::Tutorial, 9> TutorialData::tutorialsA{{
    Row(1, 0, "DRAG-AIM", "guide", false),
    Row(2, 0, "BOUNCE-WALL", "guide2", false),
    Row(3, 0, "TAP-SWITCH", "switch", true),
    Row(27, 2, "TAP-ITEM", "bomb", true),
    Row(37, 2, "TAP-ITEM", "rocket", true),
    Row(17, 2, "TAP-ITEM", "rainbow", true),
    Row(27, 6, "TAP-ITEM", "bomb", true),
    Row(37, 6, "TAP-ITEM", "rocket", true),
    Row(17, 6, "TAP-ITEM", "rainbow", true),
}};

// The predicate takes only a row, so the key travels through static fields, which keep the last
// search. For (27, 6) the row (27, 2) is passed over and the seventh row is returned; (27, 0)
// gives null.
const TutorialData::Tutorial* TutorialData::GetTutorial(int32_t num, int32_t step) {
    TutorialArrayFinder::num = num;
    TutorialArrayFinder::step = step;
    const auto it = std::find_if(tutorialsA.begin(), tutorialsA.end(), &TutorialArrayFinder::CompareTutorial);
    return it == tutorialsA.end() ? nullptr : &*it;
}

}  // namespace quillon
