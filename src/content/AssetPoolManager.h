// Set-up entry of the asset pools (textures, sprites, sprite animations, materials, sounds); the pools are not built yet.
#pragma once

namespace quillon {

class AssetPoolManager {
public:
    static void Init();
    // Lets every pool go of what it holds; scene loading calls it between scenes.
    static void Clear();
};

}  // namespace quillon
