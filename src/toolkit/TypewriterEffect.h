// Types the text of the label on its object character by character, at a number of
// characters per second of unscaled time. It starts from the first character whenever it
// is enabled; a text set on the label while typing is typed from its start.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "toolkit/EventList.h"
#include "toolkit/Label.h"

namespace toolkit {

class TypewriterEffect : public engine::Behaviour {
    ENGINE_TYPE(TypewriterEffect, engine::Behaviour, "Toolkit")
public:
    TypewriterEffect() = default;
    static void DescribeFields(engine::FieldList& fields);

    // At 0 or less the whole text shows at once.
    int charsPerSecond = 20;
    // Run when the whole text shows.
    EventList onFinished;

    // True while typing.
    bool isActive() const { return mActive; }
    // Types the label's text again from its first character.
    void ResetToBeginning();
    // Shows the whole text now.
    void Finish();

    void OnEnable() override { ResetToBeginning(); }
    void Update() override;

private:
    engine::Ref<Label> mLabel;
    std::string mFullText;
    std::string mShownText;  // what this effect last put on the label
    size_t mShown = 0;       // characters shown
    float mElapsed = 0;
    bool mActive = false;
};

}  // namespace toolkit
