// The board effects' one reach into the running puzzle controller: the anchor objects of
// the puzzle screen that collected things fly to. None outside a puzzle.
#pragma once

#include "engine/GameObject.h"

namespace quillon {

class PuzzleAnchors {
public:
    // The pack-box counter.
    static engine::GameObject* Packbox();
};

}  // namespace quillon
