// Moves its object onto a marker object, across, up or both, each time the container's
// sticker measures the screen; a tack made after the measure waits for the next one. The
// marker is hidden afterwards.
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"

namespace quillon {

class StretchedSticker;

enum class Tacking : int32_t { None = 0, Horizontal = 1, Vertical = 2, Nail = 3 };

class PhotoTack : public engine::Behaviour {
    ENGINE_TYPE(PhotoTack, engine::Behaviour, "")
public:
    static const engine::Type& TackingType();

    PhotoTack() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<engine::GameObject> tackPosition;
    Tacking tackingInt = Tacking::None;
    // The object holding the StretchedSticker.
    engine::Ref<engine::GameObject> widgetContainer;
    engine::Ref<StretchedSticker> mSticker;
    engine::Ref<engine::Transform> mTransformCache;

    void DoSticker();

    void Awake() override;
};

}  // namespace quillon
