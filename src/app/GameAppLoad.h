// The step-by-step load sequence.
#pragma once

namespace quillon {

class GameAppLoad {
public:
    static void StartLoad();
};

}  // namespace quillon
