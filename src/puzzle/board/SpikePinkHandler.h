// The view of a pink spike bubble: one spike sprite, hung under the bubble's view object.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/Sprite.h"

namespace quillon {

class SpikePinkHandler : public engine::Behaviour {
    ENGINE_TYPE(SpikePinkHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SpikePink";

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
