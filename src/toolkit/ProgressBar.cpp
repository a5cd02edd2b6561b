/*
 * Keeps a snapped value between 0 and 1 and shows it on the foreground sprite and the thumb.
 * set_value snaps first and compares with the stored value, so only a real change redraws and then
 * runs onChange. The "value" field's setter stores the snapped value without drawing or notifying;
 * Start draws it.
 */
#include "toolkit/ProgressBar.h"

#include <cmath>

#include "toolkit/BasicSprite.h"

namespace toolkit {

const engine::Type& ProgressFillType() {
    static const engine::Type type("Toolkit", "ProgressFill",
                                   {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    return type;
}

void ProgressBar::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("foregroundWidget", &ProgressBar::foregroundWidget)
        .Field("backgroundWidget", &ProgressBar::backgroundWidget)
        .Field("thumb", &ProgressBar::thumb)
        .Field("fillDirection", &ProgressBar::fillDirection, ProgressFillType())
        .Field("numberOfSteps", &ProgressBar::numberOfSteps)
        .Field("value", &ProgressBar::set_valueField, &ProgressBar::value);
}

float ProgressBar::Snap(float v) const {
    v = engine::Clamp01(v);
    if (numberOfSteps > 1) {
        // Five steps leave four intervals: 0.3 * 4 = 1.2 rounds to 1, which gives 0.25.
        const auto steps = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    return v;
}

void ProgressBar::set_value(float v) {
    v = Snap(v);
    if (v == mValue) return;
    mValue = v;
    ForceUpdate();
    // Put back after the run, so when a listener changes a second bar, `current` names this bar
    // again for the listeners that follow.
    ProgressBar* previous = current;
    current = this;
    onChange.Execute();
    current = previous;
}

void ProgressBar::ForceUpdate() {
    const bool horizontal = fillDirection == ProgressFill::LeftToRight || fillDirection == ProgressFill::RightToLeft;
    const bool inverted = fillDirection == ProgressFill::RightToLeft || fillDirection == ProgressFill::TopToBottom;
    if (auto* sprite = dynamic_cast<BasicSprite*>(foregroundWidget.get())) {
        if (sprite->type() == SpriteType::Filled) {
            sprite->set_fillDirection(horizontal ? FillDirection::Horizontal : FillDirection::Vertical);
            sprite->set_invert(inverted);
            sprite->set_fillAmount(mValue);
        } else if (horizontal) {
            // The region holds left, bottom, right and top as fractions: at 0.25 a right-to-left
            // bar keeps x from 0.75 to 1.
            sprite->set_drawRegion(inverted ? engine::Vector4{1 - mValue, 0, 1, 1} : engine::Vector4{0, 0, mValue, 1});
        } else {
            sprite->set_drawRegion(inverted ? engine::Vector4{0, 1 - mValue, 1, 1} : engine::Vector4{0, 0, 1, mValue});
        }
    }
    Widget* frame = backgroundWidget ? backgroundWidget.get() : foregroundWidget.get();
    engine::Transform* t = thumb.get();
    if (!frame || !t) return;
    // Corners: bottom-left, top-left, top-right, bottom-right; the thumb runs along the middle line.
    const auto c = frame->worldCorners();
    // `from` and `to` below always run left to right or bottom to top, so inverted directions flip
    // the fraction instead of swapping the ends.
    const float f = inverted ? 1 - mValue : mValue;
    const engine::Vector3 from = horizontal ? engine::Vector3::Lerp(c[0], c[1], 0.5f) : engine::Vector3::Lerp(c[0], c[3], 0.5f);
    const engine::Vector3 to = horizontal ? engine::Vector3::Lerp(c[3], c[2], 0.5f) : engine::Vector3::Lerp(c[1], c[2], 0.5f);
    t->set_position(engine::Vector3::Lerp(from, to, f));
}

}  // namespace toolkit
