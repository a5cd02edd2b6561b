// A one-line text input: selecting it (a press on its object) makes it take the text
// typed in each frame; a backspace removes the last character, the return key submits
// and lets go of the selection. Its label shows the value, or the default text while the
// value is empty and the input is not selected.
#pragma once

#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "toolkit/EventList.h"
#include "toolkit/EventReceiver.h"
#include "toolkit/Label.h"

namespace toolkit {

class TextInput : public engine::Behaviour, public EventReceiver {
    ENGINE_TYPE(TextInput, engine::Behaviour, "Toolkit")
public:
    TextInput() = default;
    static void DescribeFields(engine::FieldList& fields);

    engine::Ref<Label> label;
    std::string defaultText;
    // Most characters the value takes; 0 for no limit.
    int characterLimit = 0;
    // Run after each change of value, and at each submit.
    EventList onChange;
    EventList onSubmit;
    // The selected input, which takes typed text; null when none is.
    static inline TextInput* selection = nullptr;

    const std::string& value() const { return mValue; }
    void set_value(std::string_view v);
    bool isSelected() const { return selection == this; }
    // The 3D and 2D box colliders' switch.
    bool interactable() const;
    void set_interactable(bool on);

    void OnSelect(bool selected) override;
    void Start() override { UpdateLabel(); }
    void Update() override;
    void OnDisable() override;

private:
    void set_valueField(const std::string& v) { mValue = v; }
    void UpdateLabel();
    std::string mValue;
};

}  // namespace toolkit
