/*
 * Passes control along a dialogue graph by direct calls, so a step may run its own successors
 * before the next connection is served.
 */
#include "data/BaseTrigger.h"

namespace quillon::Storyteller {

void BaseTrigger::TriggerEach(const engine::NodePort* port) {
    if (!port || !port->IsOutput()) return;
    for (int i = 0; i < port->ConnectionCount(); ++i) {
        if (auto* step = dynamic_cast<BaseTrigger*>(port->GetConnection(i)->node())) step->Trigger();
    }
}

}  // namespace quillon::Storyteller
