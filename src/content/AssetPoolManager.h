// Set-up entry of the asset pools (textures, sprites, sprite animations, materials, sounds); the pools are not built yet.
#pragma once

namespace quillon {

class AssetPoolManager {
public:
    static void Init();
};

}  // namespace quillon
