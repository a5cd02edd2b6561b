/*
 * Puts the editable conditions back to one fixed starting set, replacing both colour lists whole,
 * so earlier colour edits are lost.
 */
#include "meta/EditBoardConditions.h"

namespace quillon {

void EditBoardConditions::Init() {
    move = kDefaultMove;
    color = {BubbleColor::Red,  BubbleColor::Green,  BubbleColor::Blue, BubbleColor::Yellow,
             BubbleColor::Pink, BubbleColor::Orange, BubbleColor::Cyan};
    isSpinner = false;
    starCount = {};
    clearType = EditClearType::AllBurst;
    fixedBubble = {BubbleColor::Red, BubbleColor::Green, BubbleColor::Blue, BubbleColor::Yellow, BubbleColor::Pink};
}

}  // namespace quillon
