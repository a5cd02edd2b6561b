/*
 * Steps through the cells of a texture grid without keeping any state: the caller holds the index
 * and the ping-pong direction between calls. Usable vets the material, MaxIndex turns its grid
 * into the last index, and Next moves within that range. MaxIndex reads the properties unchecked,
 * so it relies on Usable having accepted the material.
 */
#include "ui/FrameSheet.h"

#include <algorithm>
#include <cmath>

#include "app/FWDebugUtil.h"
#include "app/GameGlobal.h"

namespace quillon {

const engine::Type& FrameLoopTypeType() {
    static const engine::Type type(
        "FrameSheet", "LoopType",
        {{"Once", 0}, {"PingPong", 1}, {"Loop", 2}, {"SpecifyFrame", 3}, {"RandFrame", 4}});
    return type;
}

engine::Material* FrameSheet::Usable(engine::Renderer* renderer, std::string_view tag) {
    engine::Material* material = renderer ? renderer->material() : nullptr;
    if (!material) return nullptr;
    if (material->HasProperty(kSizeX) && material->HasProperty(kSizeY) && material->HasProperty(kIndex)) {
        return material;
    }
    FWDebugUtil::LogError(std::string(tag) + "检测到非法Shader!GameObject路径: {0}|材质: {1}",
                          GameGlobal::GetGameObjectPath(renderer->gameObject()), material->name());
    return nullptr;
}

int32_t FrameSheet::MaxIndex(const engine::Material* material) {
    const auto columns = static_cast<int32_t>(std::trunc(material->GetFloat(kSizeX)));
    const auto rows = static_cast<int32_t>(std::trunc(material->GetFloat(kSizeY)));
    // A grid of 4 by 3 gives 11. An empty grid would give -1 and is raised to 0, since the clamp
    // in Next needs max to be at least 0.
    return std::max(columns * rows - 1, 0);
}

int32_t FrameSheet::Next(FrameLoopType loop, int32_t index, int32_t max, int32_t& direction) {
    switch (loop) {
        case FrameLoopType::Once:
            index = std::min(index + 1, max);
            break;
        case FrameLoopType::PingPong:
            // The direction turns before the step, so an end frame is not repeated: with max 3 the
            // indices run 2, 3, 2, 1, 0, 1.
            if (index >= max) {
                direction = -1;
            } else if (index <= 0) {
                direction = 1;
            }
            index += direction;
            break;
        case FrameLoopType::Loop:
            index = index + 1 > max ? 0 : index + 1;
            break;
        case FrameLoopType::SpecifyFrame:
        case FrameLoopType::RandFrame:
            break;
    }
    // A one-frame sheet in ping-pong would step to -1.
    return std::clamp(index, 0, max);
}

}  // namespace quillon
