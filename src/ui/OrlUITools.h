// Helpers of the UI framework that the lower subsystems call. Only the destruction of
// engine objects is here yet.
#pragma once

#include "engine/Object.h"

namespace quillon {

class OrlUITools {
public:
    // Destroys `obj`; nothing when it is null or gone. A scene object (or a transform,
    // meaning its object) leaves its parent first and goes at the end of the frame;
    // outside play mode it goes at once, where it is.
    static void DestroyGameObject(engine::Object* obj);
};

}  // namespace quillon
