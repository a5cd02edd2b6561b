/*
 * Maps layer numbers to names and back through one array, built on first use and shared by all
 * callers; an empty string marks an unnamed layer.
 */
#include "engine/LayerMask.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, LayerMask::kLayers> BuiltinNames() {
    std::array<std::string, LayerMask::kLayers> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerMask::kLayers>& Names() {
    static std::array<std::string, LayerMask::kLayers> names = BuiltinNames();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this, an empty name would match the first unnamed layer, such as 3.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kLayers; ++i) {
        // When two layers share a name, the lower number wins.
        if (names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

// The view points into the shared array, so a later SetLayerName or Reset can leave it dangling.
std::string_view LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayers) return {};
    return Names()[static_cast<size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < kFirstUserLayer || layer >= kLayers) return false;
    Names()[static_cast<size_t>(layer)] = name;
    return true;
}

void LayerMask::Reset() { Names() = BuiltinNames(); }

}  // namespace engine
