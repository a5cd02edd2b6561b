// The view of an ice block: a lazily loaded ice picture chosen by the block's shape,
// hung under the block's bubble view object. Its sizing by shape comes with the special
// views; for now it shows the picture of the shape.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "puzzle/board/BubbleData.h"
#include "ui/LazyTexture.h"

namespace quillon {

class IceCubeBubbleHandler : public engine::Behaviour {
    ENGINE_TYPE(IceCubeBubbleHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/IceCubeBubble";

    IceCubeBubbleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static IceCubeBubbleHandler* Create(engine::GameObject* parent);

    // The ice picture of the record's shape `c`; none for a shape outside the table.
    void SetSprite(const BubbleData::Bubble& bubbleInfo);

    engine::Ref<LazyTexture> mIceCube;  // child "BBL"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
