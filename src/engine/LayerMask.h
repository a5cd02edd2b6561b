// Layer names: the engine's own (0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI") and those a project gives layers 8 to 31.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kLayers = 32;
    static constexpr int kFirstUserLayer = 8;

    // The layer of that name (exact case); -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or a number outside 0..31.
    static std::string_view LayerToName(int layer);
    // Names a project layer (8..31); false for another number. An empty name clears it.
    static bool SetLayerName(int layer, std::string_view name);
    // Back to the engine's own names.
    static void Reset();
};

}  // namespace engine
