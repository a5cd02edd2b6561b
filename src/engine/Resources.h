// Built-in resources and the unload of unreferenced assets.
#pragma once

#include <memory>

#include "engine/AsyncOperation.h"

namespace engine {

class Resources {
public:
    // Unloads every asset that nothing references any more; done over the next frame.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    static int unloadCount() { return sUnloads; }
    static void Reset() { sUnloads = 0; }

private:
    static inline int sUnloads = 0;
};

}  // namespace engine
