// The view of an ice block: a lazily loaded ice picture chosen by the block's shape and
// sized to the cells the block covers, hung under the block's bubble view object.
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

    // The ice picture of the record's shape `c`, sized and placed by shape in whole pixels;
    // a shape outside the table logs and keeps the picture it has at its native size.
    void SetSprite(const BubbleData::Bubble& bubbleInfo);

    engine::Ref<LazyTexture> mIceCube;  // child "BBL"
    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override;
};

}  // namespace quillon
