// The view of a cloud: one cloud sprite that sways without end, hung under the cloud's
// view object. The sway comes with the special views; for now `Play` records that it was
// asked for.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "puzzle/board/BubbleData.h"
#include "toolkit/Sprite.h"

namespace quillon {

class CloudBubbleHandler : public engine::Behaviour {
    ENGINE_TYPE(CloudBubbleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CloudBubble";

    CloudBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static CloudBubbleHandler* Create(engine::GameObject* parent);

    // The sprite of the record's kind, at its natural size, shown.
    void SetSprite(const BubbleData::Bubble& bubbleInfo);
    void Play();

    engine::Ref<toolkit::Sprite> mCloudSprite;  // child "BBL"
    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override;
};

}  // namespace quillon
