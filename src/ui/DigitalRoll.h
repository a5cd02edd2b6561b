// Makes the text label on its object count up to a number: a float tween from 0 runs
// under the object's key and writes each step as a whole number with thousands
// separators ("12,346"); values below 1 show "0". The text is formatted into storage
// the component keeps, so a roll allocates nothing per step.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "toolkit/Label.h"

namespace quillon {

class DigitalRoll : public engine::Behaviour {
    ENGINE_TYPE(DigitalRoll, engine::Behaviour, "")
public:
    static constexpr const char* kNumberFormat = "#,###";

    DigitalRoll() = default;

    engine::Ref<toolkit::Label> mLabel;
    // The object's instance id in decimal: the id of its tweens.
    std::string GameObjectUniqueIDStr;

    // Kills the running roll (where it stands) and rolls from 0 to `num` over `animationTime` seconds.
    void ResetToBeginning(float num, float animationTime);
    void DOSetterRoll(float value);

    void Awake() override;

private:
    std::string mText;
};

}  // namespace quillon
