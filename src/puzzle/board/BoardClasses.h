// Registers the component classes of the board (view objects, kind visuals, monsters,
// board effects) with the component factory, so templates can name them
// "Quillon.<Class>". Each class of the board is registered here as it lands. Called by
// PuzzleClasses::Register; a second call changes nothing.
#pragma once

namespace quillon {

class BoardClasses {
public:
    static void Register();
};

}  // namespace quillon
