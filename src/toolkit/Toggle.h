// A check box or radio button: a click flips its value; toggles that share a group number
// other than 0 are a group with one checked at a time (none only when the group allows it).
// The checked widget shows while checked (alpha 1) and hides otherwise (alpha 0).
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "toolkit/EventList.h"
#include "toolkit/EventReceiver.h"
#include "toolkit/Widget.h"

namespace toolkit {

class Toggle : public engine::Behaviour, public EventReceiver {
    ENGINE_TYPE(Toggle, engine::Behaviour, "Toolkit")
public:
    Toggle() = default;
    static void DescribeFields(engine::FieldList& fields);

    int group = 0;
    engine::Ref<Widget> activeSprite;  // the checked widget
    bool startsActive = false;
    bool optionCanBeNone = false;
    // Run after each change of value, with `current` the toggle that changed.
    EventList onChange;
    static inline Toggle* current = nullptr;

    bool value() const { return mValue; }
    void set_value(bool v) { Set(v, true); }
    void Set(bool state, bool notify);
    // The 3D box collider's switch.
    bool interactable() const;
    void set_interactable(bool on);

    // The checked toggle of a group; null when none is.
    static Toggle* GetActiveToggle(int group);
    static const std::vector<Toggle*>& list();

    void OnClick() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void ShowState();
    bool mValue = false;
    bool mValueSet = false;
};

}  // namespace toolkit
