/*
 * Turns a scene object about its local z axis, either from a coroutine started by Play or from
 * Update after PlayUpdate. Both ways end in RotatePerFrame. The coroutine and the component share
 * a YOCoroutine object, through which Wait hands over a pause.
 */
#include "script/library/Rotate2DComponent.h"

#include <utility>

#include "engine/Math.h"
#include "engine/Time.h"
#include "script/library/ScriptComponentArg.h"
#include "script/library/YieldObject.h"

namespace quillon {

Rotate2DComponent* Rotate2DComponent::CheckArg(engine::GameObject* object) {
    return CheckComponentArg<Rotate2DComponent>(object);
}

// Taking the shared pointer by value keeps the state alive in the coroutine frame, even after a
// later Play replaces YO.
engine::Routine Rotate2DComponent::YOCoroutine::Run(std::shared_ptr<YOCoroutine> self) {
    bool beYield = true;
    while (true) {
        // Taking the wait out clears the slot, so it parks the spin once. One set meanwhile is
        // served on a later pass.
        if (std::shared_ptr<const engine::YieldInstruction> wait = std::exchange(self->GO_wait, nullptr)) {
            if (const auto* yo = dynamic_cast<const YieldObject*>(wait.get())) {
                while (!yo->isDone()) {
                    beYield = true;
                    co_yield nullptr;
                }
            } else {
                beYield = true;
                co_yield *wait;  // held by `wait` while the engine waits on it
            }
        }
        // This branch turns after the yield and the code below turns again before the next one. At
        // speed 20 and 0.05 s that is 1 + 1 = 2 degrees per frame.
        if (!beYield) {
            beYield = true;
            co_yield nullptr;
            if (Rotate2DComponent* owner = self->GO_owner.get()) owner->RotatePerFrame();
            continue;
        }
        beYield = false;
        if (Rotate2DComponent* owner = self->GO_owner.get()) owner->RotatePerFrame();
    }
}

void Rotate2DComponent::Play(Rotate2DComponent* component) {
    if (!component) return;
    auto spin = std::make_shared<YOCoroutine>(component);
    component->StartCoroutine(YOCoroutine::Run(spin));
    component->YO_angleUpdate = false;
    component->YO = std::move(spin);
}

void Rotate2DComponent::PlayUpdate(Rotate2DComponent* component) {
    if (!component) return;
    component->YO_angleUpdate = true;
    component->StopAllCoroutines();
}

// Leaves YO_angleUpdate alone, so a spin started by PlayUpdate goes on.
void Rotate2DComponent::Stop() { StopAllCoroutines(); }

void Rotate2DComponent::Wait(float seconds) {
    // A second call before the first wait is picked up replaces it; the times do not add up.
    if (YO) YO->GO_wait = std::make_shared<YOWaitSeconds>(YOWaitSeconds::TickAfter(seconds));
}

engine::Transform* Rotate2DComponent::cachedTransform() {
    if (!mTrans) mTrans = transform();
    return mTrans.get();
}

void Rotate2DComponent::RotatePerFrame() {
    engine::Transform* t = cachedTransform();
    if (!t) return;
    const float degrees = YO_angleSpeed * engine::Time::smoothDeltaTime();
    // Multiplying on the right applies the turn in the object's own axes.
    t->set_localRotation(t->localRotation() * engine::Quaternion::Euler(0, 0, degrees));
}

void Rotate2DComponent::Update() {
    if (YO_angleUpdate) RotatePerFrame();
}

}  // namespace quillon
