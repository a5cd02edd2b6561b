// Registers the component classes that templates of the board and of the puzzle loop may
// carry: the board's (BoardClasses) and the puzzle loop's own, each registered here as
// it lands. The executable, the game-aware content tool and the test fixtures call it
// once at start; a second call changes nothing.
#pragma once

namespace quillon {

class PuzzleClasses {
public:
    static void Register();
};

}  // namespace quillon
