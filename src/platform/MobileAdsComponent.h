// The ads component that scripts add to the ads holder's object: the host's ad answers
// reach it through the plugin bridge. No channel lists an ad event yet, so every event
// is unknown to it.
#pragma once

#include <span>
#include <string_view>

#include "engine/Behaviour.h"

namespace quillon {

enum class AdChannel : int { Banner = 0, Inters = 1, Reward = 2 };

class MobileAdsComponent : public engine::Behaviour {
    ENGINE_TYPE(MobileAdsComponent, engine::Behaviour, "")
public:
    // Runs the handler of `event` on `channel` with the answer's detail texts; false when
    // the channel lists no such event.
    bool HandleAdEvent(AdChannel channel, std::string_view event, std::span<const std::string_view> details);
};

}  // namespace quillon
