// The global timer component on the root object: drives the script runtime from the
// engine's frame loop. Every frame it runs the bridge's frame step, which frees the
// script references queued for release. Script timers and collection stepping join it
// with the timer API.
#pragma once

#include "engine/Behaviour.h"

namespace quillon {

class GlobalTimer : public engine::Behaviour {
    ENGINE_TYPE(GlobalTimer, engine::Behaviour, "")
public:
    GlobalTimer();

    // The component; null once it is destroyed.
    static inline engine::Ref<GlobalTimer> instance;

    int tickUpdate = 0;
    int tickLateUpdate = 0;
    int tickFixedUpdate = 0;
    bool unloaded = false;

    // Stops the component for good.
    static void Unload();

protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;
};

}  // namespace quillon
