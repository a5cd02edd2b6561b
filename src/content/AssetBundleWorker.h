// Set-up entry of the content loader and its two loader threads; the loader is not built yet.
#pragma once

namespace quillon {

class AssetBundleWorker {
public:
    static void Init();
    // Opens or closes the second loader thread's gate.
    static void EnableWork2(bool enabled);

    // The gate of the second loader thread.
    static inline bool work2enabled = false;
};

}  // namespace quillon
