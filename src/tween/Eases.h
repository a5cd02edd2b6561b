// The ease curves of the tween library: how a tween's elapsed fraction (0 to 1) maps
// to the fraction of its change. Each ease has a number (1 to 35) and a name that
// scripts and content use; names match without regard to case. Every curve gives
// exactly 0 at 0 and exactly 1 at 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tween {

enum class Ease : uint8_t {
    Linear = 1,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

class Eases {
public:
    static constexpr int kCount = 35;
    // The overshoot of the Back eases when none is given; also the default parameter
    // of the Elastic and Flash eases.
    static constexpr float kDefaultOvershoot = 1.70158f;

    // The eased fraction at `t` (clamped to 0..1). `overshoot` is the Back overshoot,
    // the Elastic amplitude (at least 1) and the Flash count (rounded, at least 1).
    static float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);

    // The ease named `text` (any letter case), or the ease of the number `text` holds;
    // none for anything else.
    static std::optional<Ease> Parse(std::string_view text);
    // The ease of number 1 to 35; none outside.
    static std::optional<Ease> FromNumber(long long number);
    static std::string_view Name(Ease ease);
};

}  // namespace tween
