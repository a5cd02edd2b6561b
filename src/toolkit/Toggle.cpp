/*
 * Keeps check boxes and radio groups consistent through one shared list of the enabled toggles.
 * Clicks and set_value go through Set, which checks the group's rule, stores the value, unchecks
 * the others, shows the state and then runs onChange. Group rules therefore see only toggles
 * between their OnEnable and OnDisable.
 */
#include "toolkit/Toggle.h"

#include <algorithm>

#include "toolkit/Colliders.h"

namespace toolkit {
namespace {
std::vector<Toggle*>& All() {
    static std::vector<Toggle*> all;
    return all;
}
}  // namespace

void Toggle::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("group", &Toggle::group)
        .Field("activeSprite", &Toggle::activeSprite)
        .Field("startsActive", &Toggle::startsActive)
        .Field("optionCanBeNone", &Toggle::optionCanBeNone);
}

const std::vector<Toggle*>& Toggle::list() { return All(); }

Toggle* Toggle::GetActiveToggle(int group) {
    for (Toggle* t : All()) {
        if (t->group == group && t->mValue) return t;
    }
    return nullptr;
}

void Toggle::Set(bool state, bool notify) {
    // Noted even when the value stays the same, so that setting false before Start still overrides
    // startsActive.
    mValueSet = true;
    if (state == mValue) return;
    if (!state && group != 0 && !optionCanBeNone) {
        // The last checked toggle of its group stays checked.
        const bool another = std::any_of(All().begin(), All().end(), [this](const Toggle* t) {
            return t != this && t->group == group && t->mValue;
        });
        if (!another) return;
    }
    // Stored before the others are unchecked: their own Set(false) looks for another checked
    // toggle in the group and would refuse if this one did not count yet.
    mValue = state;
    if (state && group != 0) {
        // By index with the size read anew, since the onChange of an unchecked toggle may enable
        // or disable toggles and so change the list.
        for (size_t i = 0; i < All().size(); ++i) {
            Toggle* t = All()[i];
            if (t != this && t->group == group && t->mValue) t->Set(false, notify);
        }
    }
    ShowState();
    if (notify) {
        // A handler may set another toggle, which changes current in turn; restoring it keeps the
        // outer handler's value right.
        Toggle* previous = current;
        current = this;
        onChange.Execute();
        current = previous;
    }
}

void Toggle::ShowState() {
    if (Widget* w = activeSprite.get()) w->set_alpha(mValue ? 1.0f : 0.0f);
}

bool Toggle::interactable() const { return CollidersEnabled(gameObject(), false); }

void Toggle::set_interactable(bool on) { SetCollidersEnabled(gameObject(), on, false); }

void Toggle::OnClick() {
    if (isActiveAndEnabled()) set_value(!mValue);
}

void Toggle::OnEnable() { All().push_back(this); }

void Toggle::OnDisable() { std::erase(All(), this); }

void Toggle::Start() {
    // A value set before the first frame wins over the starting one.
    if (!mValueSet && startsActive) {
        // The starting value is set without onChange, but still unchecks the rest of the group.
        Set(true, false);
    } else {
        ShowState();
    }
}

}  // namespace toolkit
