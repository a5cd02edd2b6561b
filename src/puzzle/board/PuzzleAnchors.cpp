#include "puzzle/board/PuzzleAnchors.h"

#include "puzzle/loop/BubblePuzzle.h"

namespace quillon {

engine::GameObject* PuzzleAnchors::Packbox() {
    // The controller's anchors land with the controller itself.
    return nullptr;
}

}  // namespace quillon
