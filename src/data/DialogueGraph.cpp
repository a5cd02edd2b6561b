/*
 * Starts a dialogue at the first DialogueOpen, in node order, that no input connection leads to;
 * when there is none, Restart does nothing.
 */
#include "data/DialogueGraph.h"

#include "data/DialogueOpen.h"

namespace quillon::Storyteller {

void DialogueGraph::Restart() {
    for (const auto& node : nodes) {
        if (!node || IsConnected(node.get())) continue;
        if (auto* open = dynamic_cast<DialogueOpen*>(node.get())) {
            open->TriggerOpen();
            return;
        }
    }
}

bool DialogueGraph::IsConnected(const engine::Node* x) {
    if (!x) return false;
    for (const auto& port : x->Ports()) {
        // One connected input is enough; connected outputs do not count.
        if (port->IsInput() && port->IsConnected()) return true;
    }
    return false;
}

}  // namespace quillon::Storyteller
