// A dialogue step: its text, an illustration input, and the way on, to the closing node
// when its close output is connected, else to the steps behind its output.
#pragma once

#include "data/BaseTrigger.h"
#include "data/Storyteller.h"

namespace quillon::Storyteller {

class DialogueTrigger : public BaseTrigger {
public:
    DialogueTrigger() {
        AddInput("mIllustrateInput");
        AddOutput("mCloseOutput");
    }

    EndCondition GetIsEndCondition() const { return mEndCondition; }
    bool GetIsEndDialogClose() const { return mIsEndDialogClose; }
    ActionTrigger GetIsEndTrigger() const { return mActionTrigger; }

    // Becomes the graph's current step and lets its illustration move the map.
    void Trigger() override;
    void EndTrigger() override {}
    void WayToOutputPort() override;

    Storyteller mDialogue;
    ActionTrigger mActionTrigger = ActionTrigger::None;
    EndCondition mEndCondition = EndCondition::None;
    bool mIsEndDialogClose = false;
};

}  // namespace quillon::Storyteller
