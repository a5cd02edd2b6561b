// The view of a pink spike bubble: one spike sprite, hung under the bubble's view object.
// The pink spike has no animation; its class keeps the waits between spike blinks, which
// the sleepy spike and the snake draw from.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "toolkit/Sprite.h"

namespace quillon {

class SpikePinkHandler : public engine::Behaviour {
    ENGINE_TYPE(SpikePinkHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SpikePink";

    // The waits between blinks (2, 0.8, 1, 3, 2 s), shared by the spikes and the blinking
    // monsters, drawn with equal chances.
    static const std::array<const engine::WaitForSeconds*, 5>& ArrayYieldWait();
    // One of them, drawn from the seeded stream.
    static const engine::WaitForSeconds* RandomWait();

    SpikePinkHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static SpikePinkHandler* Create(engine::GameObject* parent);

    // Sprite `file` at its natural size.
    void SetSprite(std::string_view file);
    void SetSpriteDepth(int32_t value);

    engine::Ref<toolkit::Sprite> mSpike;  // child "BBL"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
