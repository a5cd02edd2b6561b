// Set-up entry of the sprite pool; the pool is not built yet.
#pragma once

namespace quillon {

class AssetPoolSprite {
public:
    static void Init();
};

}  // namespace quillon
