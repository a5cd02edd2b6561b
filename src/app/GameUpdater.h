// The hot-update screen. Not built yet: it goes straight on to the load sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon {

class GameUpdater {
public:
    // Source of the update script, from the version package.
    static inline std::optional<std::vector<uint8_t>> scriptFile;

    static void PreloadUpdateBundle();
    static void Init();
};

}  // namespace quillon
