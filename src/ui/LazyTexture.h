// The texture widget of the whole UI, which names its texture by logical content name.
// Only the component type exists yet, so that script frames can publish it; it draws
// nothing of its own.
#pragma once

#include "toolkit/BasicSprite.h"

namespace quillon {

class LazyTexture : public toolkit::BasicSprite {
    ENGINE_TYPE(LazyTexture, toolkit::BasicSprite, "")
public:
    LazyTexture() = default;
};

}  // namespace quillon
