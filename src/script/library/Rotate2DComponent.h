// A spin of a scene object about its own z axis, at `YO_angleSpeed` degrees per second of
// smoothed frame time. Idle at first; `Play` starts a frame-stepped spin (a routine of the
// component, which `Wait` can park for a while), `PlayUpdate` switches to a turn every
// frame, `Stop` ends the routines. The frame-stepped spin turns twice per frame after its
// first frame, as scene content expects it to look; it is visual only. Scripts add it at
// run time; no template carries it.
#pragma once

#include <memory>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

namespace quillon {

class Rotate2DComponent final : public engine::Behaviour {
    ENGINE_TYPE(Rotate2DComponent, engine::Behaviour, "")
public:
    // One started frame-stepped spin, shared by its routine and the component's `YO`.
    class YOCoroutine {
    public:
        explicit YOCoroutine(Rotate2DComponent* owner) : GO_owner(owner) {}

        // The spin: a turn step, then one more after each frame's wait, so two steps a
        // frame; a wait object left in `GO_wait` parks it until done (a `YieldObject`
        // asked every frame, any other handed to the engine).
        static engine::Routine Run(std::shared_ptr<YOCoroutine> self);

        engine::Ref<Rotate2DComponent> GO_owner;
        std::shared_ptr<const engine::YieldInstruction> GO_wait;  // none: nothing pending
    };

    Rotate2DComponent() = default;

    // The object's spin component, added when it has none.
    static Rotate2DComponent* CheckArg(engine::GameObject* object);

    // Starts a new frame-stepped spin and switches the per-frame spin off. A spin already
    // running goes on: two calls run two routines.
    static void Play(Rotate2DComponent* component);
    // Switches to the per-frame spin and ends every frame-stepped one.
    static void PlayUpdate(Rotate2DComponent* component);
    // Ends every frame-stepped routine of the component.
    void Stop();
    // Parks the last started spin for `seconds` of host ticks; nothing once it has ended.
    void Wait(float seconds);
    // One turn step: YO_angleSpeed x the smoothed frame time, about the local z axis.
    void RotatePerFrame();

    float YO_angleSpeed = 20;
    std::shared_ptr<YOCoroutine> YO;  // the last spin started; none before the first
    bool YO_angleUpdate = false;      // the per-frame spin is on

protected:
    void Update() override;

private:
    engine::Transform* cachedTransform();

    engine::Ref<engine::Transform> mTrans;
};

}  // namespace quillon
