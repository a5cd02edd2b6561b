// A dialogue graph: its nodes, and the dialogue step the walk reached last.
#pragma once

#include "engine/NodeGraph.h"

namespace quillon::Storyteller {

class DialogueTrigger;

class DialogueGraph : public engine::NodeGraph {
public:
    // Starts the walk at the first opening node that has no connected input.
    void Restart();
    // Any input port of `x` has a connection.
    static bool IsConnected(const engine::Node* x);

    DialogueTrigger* mCurrent = nullptr;
};

}  // namespace quillon::Storyteller
