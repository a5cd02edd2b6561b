// The view of a pink spike bubble: one spike sprite, hung under the bubble's view object.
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

    SpikePinkHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static SpikePinkHandler* Create(engine::GameObject* parent);
    // The idle waits shared by the spikes and the blinking monsters: 2, 0.8, 1, 3 and 2 s.
    static const std::array<engine::WaitForSeconds*, 5>& WaitTable();
    // One of them, drawn with equal chance from the seeded stream.
    static engine::WaitForSeconds* RandomWait();

    // Sprite `file` at its natural size.
    void SetSprite(std::string_view file);
    void SetSpriteDepth(int32_t value);

    engine::Ref<toolkit::Sprite> mSpike;  // child "BBL"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
