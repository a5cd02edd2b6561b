// Stretches the picture widget on its object to the distance between two marker objects
// once the container's sticker has measured the screen (at once when it already has):
// across in Landscape, up in Portrait, never smaller than it is, always to an even
// size. The markers are hidden afterwards.
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Collider.h"
#include "toolkit/Widget.h"

namespace quillon {

class StretchedSticker;

enum class PhotoFillScaling : uint8_t { None = 0, Landscape = 1, Portrait = 2 };

class PhotoFill : public engine::Behaviour {
    ENGINE_TYPE(PhotoFill, engine::Behaviour, "")
public:
    static const engine::Type& ScalingType();

    PhotoFill() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<engine::GameObject> bottomPosition;
    engine::Ref<engine::GameObject> topPosition;
    // The object holding the StretchedSticker.
    engine::Ref<engine::GameObject> Container;
    PhotoFillScaling scalingInt = PhotoFillScaling::None;
    engine::Ref<engine::BoxCollider> mCollider;
    engine::Ref<StretchedSticker> mSticker;
    engine::Ref<engine::Transform> mTransformCache;
    engine::Ref<toolkit::Widget> mDragControl;

    void DoSticker();

    void Awake() override;
};

}  // namespace quillon
