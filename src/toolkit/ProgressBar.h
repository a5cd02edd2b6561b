// A value from 0 to 1 shown by a foreground widget over a background: a filled basic
// sprite fills by the value, any other basic sprite is cut by its draw region; a thumb,
// when set, sits at the value's edge. With a number of steps above 1 the value snaps to
// the nearest of that many evenly spaced values.
#pragma once

#include <cstdint>

#include "engine/Transform.h"
#include "toolkit/EventList.h"
#include "toolkit/Widget.h"
#include "toolkit/WidgetContainer.h"

namespace toolkit {

enum class ProgressFill : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
const engine::Type& ProgressFillType();

class ProgressBar : public WidgetContainer {
    ENGINE_TYPE(ProgressBar, WidgetContainer, "Toolkit")
public:
    ProgressBar() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<Widget> foregroundWidget;
    engine::Ref<Widget> backgroundWidget;
    engine::Ref<engine::Transform> thumb;
    ProgressFill fillDirection = ProgressFill::LeftToRight;
    int numberOfSteps = 0;
    // Run after each change of value, with `current` the bar that changed.
    EventList onChange;
    static inline ProgressBar* current = nullptr;

    float value() const { return mValue; }
    void set_value(float v);
    // Shows the value on the widgets and the thumb.
    void ForceUpdate();

    void Start() override { ForceUpdate(); }

private:
    void set_valueField(float v) { mValue = Snap(v); }
    float Snap(float v) const;
    float mValue = 1;
};

}  // namespace toolkit
