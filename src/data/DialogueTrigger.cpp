#include "data/DialogueTrigger.h"

#include "data/DialogueClose.h"
#include "data/DialogueGraph.h"
#include "data/IllustrateNode.h"

namespace quillon::Storyteller {
namespace {

// The node behind the first connection of `port` when it has the direction asked for.
engine::Node* FirstBehind(const engine::NodePort* port, bool input) {
    if (!port || port->IsInput() != input || !port->IsConnected()) return nullptr;
    return port->GetConnection(0)->node();
}

}  // namespace

void DialogueTrigger::Trigger() {
    if (auto* owner = dynamic_cast<DialogueGraph*>(graph)) owner->mCurrent = this;
    // A node of another kind behind the illustration input is skipped.
    auto* illustration = dynamic_cast<IllustrateNode*>(FirstBehind(GetPort("mIllustrateInput"), true));
    if (illustration && illustration->mMapIsOffset) illustration->MoveAndPivotPosition();
}

void DialogueTrigger::WayToOutputPort() {
    const engine::NodePort* close = GetPort("mCloseOutput");
    if (close && close->IsOutput() && close->IsConnected()) {
        // A node of another kind behind the close output is skipped.
        if (auto* closing = dynamic_cast<DialogueClose*>(FirstBehind(close, false))) closing->TriggerClose();
        return;
    }
    TriggerEach(GetPort("mOutput"));
}

}  // namespace quillon::Storyteller
