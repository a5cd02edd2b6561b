// The hot-update screen. Not built yet: it goes straight on to the load sequence.
#pragma once

namespace quillon {

class GameUpdater {
public:
    static void PreloadUpdateBundle();
    static void Init();
};

}  // namespace quillon
