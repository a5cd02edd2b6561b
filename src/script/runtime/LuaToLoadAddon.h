// Hot reload of module files from their loose override copies. The host creates its table
// at start; the watching joins with the rest of the reload support.
#pragma once

#include <memory>

namespace quillon {

class LuaToLoadAddon {
public:
    static constexpr int tickLoadSplit = 4;

    static inline std::unique_ptr<LuaToLoadAddon> instance;

    // Creates the instance (a new one each time the modules are read).
    static void Init();
};

}  // namespace quillon
