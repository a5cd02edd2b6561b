/*
 * Turns the text typed in a frame into the value of the one input that the static selection points
 * to. OnSelect and OnDisable keep that pointer, Update edits a copy of the value, and set_value
 * applies the limit, the label and onChange once for the whole frame's typing.
 */
#include "toolkit/TextInput.h"

#include "engine/Input.h"
#include "toolkit/Colliders.h"

namespace toolkit {

void TextInput::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("label", &TextInput::label)
        .Field("value", &TextInput::set_valueField, &TextInput::value)
        .Field("defaultText", &TextInput::defaultText)
        .Field("characterLimit", &TextInput::characterLimit);
}

void TextInput::set_value(std::string_view v) {
    // The limit counts characters, the cut is in bytes: a limit of 2 on "éab" in UTF-8 keeps 3
    // bytes.
    if (characterLimit > 0 && CodePointCount(v) > static_cast<size_t>(characterLimit)) {
        v = v.substr(0, CodePointBytes(v, static_cast<size_t>(characterLimit)));
    }
    // Compared after the cut: with a limit of 3, typing d after abc gives abc again and runs no
    // onChange.
    if (v == mValue) return;
    mValue = v;
    UpdateLabel();
    onChange.Execute();
}

bool TextInput::interactable() const { return CollidersEnabled(gameObject(), true); }

void TextInput::set_interactable(bool on) { SetCollidersEnabled(gameObject(), on, true); }

void TextInput::UpdateLabel() {
    if (Label* l = label.get()) l->set_text(mValue.empty() && !isSelected() ? std::string_view(defaultText) : mValue);
}

// A deselection that arrives after another input was selected leaves that selection alone.
void TextInput::OnSelect(bool selected) {
    if (selected) {
        selection = this;
    } else if (selection == this) {
        selection = nullptr;
    }
    UpdateLabel();
}

void TextInput::OnDisable() {
    if (selection == this) selection = nullptr;
}

void TextInput::Update() {
    if (!isSelected()) return;
    const std::string& typed = engine::Input::inputString();
    if (typed.empty()) return;
    std::string v = mValue;
    for (size_t i = 0; i < typed.size();) {
        const size_t at = i;
        const char32_t c = NextCodePoint(typed, i);
        if (c == '\b') {
            // Drop the last character, not just its last byte.
            const size_t n = CodePointCount(v);
            v.resize(n > 0 ? CodePointBytes(v, n - 1) : 0);
        } else if (c == '\n' || c == '\r') {
            // Stored before onSubmit so that its handlers read the finished value; typed text
            // after the return is dropped. The second label update is needed because an empty
            // value shows the default text only once the selection is gone.
            set_value(v);
            onSubmit.Execute();
            selection = nullptr;
            UpdateLabel();
            return;
        } else if (c >= 0x20) {
            v.append(typed, at, i - at);
        }
    }
    set_value(v);
}

}  // namespace toolkit
