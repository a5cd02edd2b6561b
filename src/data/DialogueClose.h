// The closing node of a dialogue graph.
#pragma once

#include "engine/NodeGraph.h"

namespace quillon::Storyteller {

class DialogueClose : public engine::Node {
public:
    DialogueClose() { AddInput("mInput"); }
    void Init() {}
    void TriggerClose() {}
};

}  // namespace quillon::Storyteller
