// A step of a dialogue graph, reached through its input and leading on through its output.
#pragma once

#include "engine/NodeGraph.h"

namespace quillon::Storyteller {

class BaseTrigger : public engine::Node {
public:
    BaseTrigger() {
        AddInput("mInput");
        AddOutput("mOutput");
    }
    virtual void Trigger() = 0;
    virtual void EndTrigger() = 0;
    virtual void WayToOutputPort() = 0;

    // Trigger() on the step behind each connection of `port` when it is an output port,
    // in connection order; connections to nodes that are no step are skipped.
    static void TriggerEach(const engine::NodePort* port);
};

}  // namespace quillon::Storyteller
