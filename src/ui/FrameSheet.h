// Frame-sheet stepping shared by the line particle and the frame-sheet animation: a grid
// of animation frames in one texture, shown one at a time through the material's integer
// "_Index" at a fixed real-time interval. The material gives the grid as "_SizeX" columns
// and "_SizeY" rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/SerializedField.h"

namespace quillon {

enum class FrameLoopType : uint8_t { Once = 0, PingPong = 1, Loop = 2, SpecifyFrame = 3, RandFrame = 4 };
const engine::Type& FrameLoopTypeType();

struct FrameSheet {
    static constexpr std::string_view kSizeX = "_SizeX";
    static constexpr std::string_view kSizeY = "_SizeY";
    static constexpr std::string_view kIndex = "_Index";
    static constexpr std::string_view kMainTex = "_MainTex";
    // Frame times summed on the stepped clock come a hair short of the step time.
    static constexpr double kTimeTolerance = 1e-5;

    // The renderer's own material when it offers the three sheet properties; none otherwise,
    // with the error line "<tag>检测到非法Shader!GameObject路径: <path>|材质: <name>" for a
    // material that lacks one.
    static engine::Material* Usable(engine::Renderer* renderer, std::string_view tag);
    // The last frame of the material's grid.
    static int32_t MaxIndex(const engine::Material* material);
    // The frame after `index` by `loop`; `direction` is the ping-pong direction. Stays within 0..max.
    static int32_t Next(FrameLoopType loop, int32_t index, int32_t max, int32_t& direction);
};

}  // namespace quillon
