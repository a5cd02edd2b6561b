// The owl's punch and stun effects: pooled objects from "addons/briskos/PS_Boxing" and
// "addons/briskos/PS_StunSleepy". The punch runs from one world point to another and
// gives itself back at its end; the stun stars stay until their owner gives them back.
// Their particles come with the board effects; the timings and places are kept.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "tween/InlineFunction.h"

namespace quillon {

class BoxingCrashHandler : public engine::Behaviour {
    ENGINE_TYPE(BoxingCrashHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kBoxingTemplate = "addons/briskos/PS_Boxing";
    static constexpr std::string_view kStunTemplate = "addons/briskos/PS_StunSleepy";
    static constexpr float kPunchTime = 0.3f;
    static constexpr float kPunchLife = 1;

    BoxingCrashHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    // Pooled effects under `parent`; none when the pool gives none.
    static BoxingCrashHandler* CreateBoxingShock(engine::GameObject* parent);
    static BoxingCrashHandler* CreateStunShock(engine::GameObject* parent);

    // Flies from `from` to `to` (world points) in kPunchTime; `onComplete`, when given,
    // runs on arrival; back to the pool kPunchLife after the start.
    void PlayBoxingShock(const engine::Vector3& from, const engine::Vector3& to, tween::Callback onComplete = nullptr);
    void PlayStunShock();

private:
    engine::Routine CoRecycle();
};

}  // namespace quillon
