#include "puzzle/loop/PuzzleClasses.h"

#include "puzzle/board/BoardClasses.h"

namespace quillon {

void PuzzleClasses::Register() {
    BoardClasses::Register();
    // No class of the puzzle loop has landed yet.
}

}  // namespace quillon
