// The small fire of a bubble in a bomb's area: the big fire at 0.42 of its scale, tilted
// twice as far.
#pragma once

#include <string_view>

#include "puzzle/board/BurningBigHandler.h"

namespace quillon {

class BurningSmallHandler : public BurningBigHandler {
    ENGINE_TYPE(BurningSmallHandler, BurningBigHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/BurningSmall";
    static constexpr float kMaxTilt = 20;
    static constexpr float kScale = 0.42f;

    BurningSmallHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { BurningBigHandler::DescribeFields(fields); }
    static BurningSmallHandler* Create(engine::GameObject* parent);

    void Play() { PlayFire(kMaxTilt, kScale); }
};

}  // namespace quillon
