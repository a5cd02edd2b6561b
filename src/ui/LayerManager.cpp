/*
 * Looks up five layer numbers by name on first use and keeps them in a function-local static.
 */
#include "ui/LayerManager.h"

#include "engine/LayerMask.h"

namespace quillon {

const LayerManager::Layers& LayerManager::Get() {
    // Values go by position, so the names must follow the field order of Layers.
    static const Layers layers{engine::LayerMask::NameToLayer("UI"), engine::LayerMask::NameToLayer("Player"),
                               engine::LayerMask::NameToLayer("Shadow"), engine::LayerMask::NameToLayer("Default"),
                               engine::LayerMask::NameToLayer("Map")};
    return layers;
}

}  // namespace quillon
