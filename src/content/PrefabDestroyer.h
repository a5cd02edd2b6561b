// A marker that content authors put on pooled object templates: set while the object is
// parked in its pool, so that returning it twice does nothing; when something else
// destroys the object, the shared pool forgets it.
#pragma once

#include "engine/Behaviour.h"

namespace quillon {

class PrefabDestroyer final : public engine::Behaviour {
    ENGINE_TYPE(PrefabDestroyer, engine::Behaviour, "")
public:
    PrefabDestroyer() = default;

    bool mIsDestroy = false;

protected:
    void OnEnable() override { mIsDestroy = false; }
    void OnDestroy() override;
};

}  // namespace quillon
