/*
 * Reveals a label's text as a growing prefix, counted in code points. The full text and the prefix
 * last put on the label are kept side by side, and Update restarts when the label no longer holds
 * that prefix. Finish clears the active flag and settles the state before it runs the callbacks,
 * so a callback may start the typing again.
 */
#include "toolkit/TypewriterEffect.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace toolkit {

void TypewriterEffect::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("charsPerSecond", &TypewriterEffect::charsPerSecond);
}

void TypewriterEffect::ResetToBeginning() {
    if (!mLabel) mLabel = GetComponent<Label>();
    Label* label = mLabel.get();
    if (!label) return;
    // While typing, the label holds only the part shown so far.
    if (!mActive || label->text() != mShownText) mFullText = label->text();
    mShown = 0;
    mElapsed = 0;
    // An empty text leaves nothing to type, so the effect stays inactive and onFinished does not
    // run.
    mActive = !mFullText.empty();
    mShownText.clear();
    label->set_text(mActive ? std::string_view() : std::string_view(mFullText));
    if (mActive && charsPerSecond <= 0) Finish();
}

void TypewriterEffect::Finish() {
    if (!mActive) return;
    mActive = false;
    if (Label* label = mLabel.get()) label->set_text(mFullText);
    mShownText = mFullText;
    mShown = CodePointCount(mFullText);
    onFinished.Execute();
}

void TypewriterEffect::Update() {
    Label* label = mLabel.get();
    if (!mActive || !label) return;
    if (label->text() != mShownText) {
        // Someone set a new text: type that one.
        mActive = false;
        ResetToBeginning();
        // The restart may already be over, when the new text is empty.
        if (!mActive) return;
    }
    if (charsPerSecond <= 0) {
        Finish();
        return;
    }
    mElapsed += engine::Time::unscaledDeltaTime();
    const size_t total = CodePointCount(mFullText);
    // Computed from the total time, so no fractions are lost between frames: 0.26 s at 20 per
    // second is 5.2, so 5 characters are due.
    const auto due = static_cast<size_t>(std::floor(mElapsed * static_cast<float>(charsPerSecond)));
    if (due <= mShown) return;
    mShown = due < total ? due : total;
    if (mShown >= total) {
        Finish();
        return;
    }
    // The count is in code points, so it is turned into a byte length before the string is cut.
    mShownText.assign(mFullText, 0, CodePointBytes(mFullText, mShown));
    label->set_text(mShownText);
}

}  // namespace toolkit
