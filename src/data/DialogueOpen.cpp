/*
 * Starts a dialogue by passing the opening node's output port to the shared step-triggering
 * helper.
 */
#include "data/DialogueOpen.h"

#include "data/BaseTrigger.h"

namespace quillon::Storyteller {

void DialogueOpen::TriggerOpen() { BaseTrigger::TriggerEach(GetPort("mOutput")); }

}  // namespace quillon::Storyteller
