// The opening node of a dialogue graph: its output leads to the first dialogue steps.
#pragma once

#include "engine/NodeGraph.h"

namespace quillon::Storyteller {

class DialogueOpen : public engine::Node {
public:
    DialogueOpen() { AddOutput("mOutput"); }
    // Triggers the step behind each connection of the output, in connection order.
    void TriggerOpen();
};

}  // namespace quillon::Storyteller
