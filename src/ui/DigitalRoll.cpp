/*
 * Counts a label up or down from 0 to a number. ResetToBeginning starts a tween under an id made
 * from the object's instance id in Awake, and each step writes the label through DOSetterRoll.
 */
#include "ui/DigitalRoll.h"

#include <cmath>

#include "app/FWFormat.h"
#include "app/GCOptimize.h"
#include "engine/GameObject.h"
#include "tween/Tweens.h"

namespace quillon {

void DigitalRoll::Awake() {
    mLabel = GetComponent<toolkit::Label>();
    GameObjectUniqueIDStr = GCOptimize::X_IntToString(gameObject()->GetInstanceID());
}

void DigitalRoll::ResetToBeginning(float num, float animationTime) {
    // Stops the earlier roll first, or both would write the label.
    tween::Tweens::Kill(GameObjectUniqueIDStr, false);
    const engine::Ref<DigitalRoll> self(this);
    tween::Sequence roll = tween::Tweens::NewSequence();
    roll.SetId(GameObjectUniqueIDStr);
    roll.SetAutoKill(true);
    // The getter is a constant, so a restart begins at 0 and not at the number shown.
    roll.Append(tween::Tweens::ToFloat([] { return 0.0f; },
                                       [self](float value) {
                                           if (DigitalRoll* d = self.get()) d->DOSetterRoll(value);
                                       },
                                       num, animationTime));
}

void DigitalRoll::DOSetterRoll(float value) {
    toolkit::Label* label = mLabel.get();
    if (!label) return;
    // True from 0 up to but not including 1: 0.7 shows "0", while -0.5 has floor -1 and is
    // formatted.
    if (std::floor(value) == 0) {
        label->set_text("0");
        return;
    }
    mText.clear();
    FWFormat::AppendNumber(mText, static_cast<double>(value), kNumberFormat);
    label->set_text(mText);
}

}  // namespace quillon
