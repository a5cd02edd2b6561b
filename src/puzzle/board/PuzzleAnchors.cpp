/*
 * Fetches the pack-box anchor from the current puzzle controller, or null when there is none.
 */
#include "puzzle/board/PuzzleAnchors.h"

#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"

namespace quillon {

engine::GameObject* PuzzleAnchors::Packbox() {
    BubblePuzzle* puzzle = CrossBoard::PC();
    return puzzle ? puzzle->kPackboxPosition.get() : nullptr;
}

}  // namespace quillon
