// Dialogue graphs of tutorials: an opening node, a chain of dialogue steps that may each
// carry an illustration node, and a closing node, on the engine's node graphs. The nodes
// carry the data and walk from one node to the next; what a step shows is up to others.
// This header holds the text of a step and the step's option enumerations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::Storyteller {

enum class ActionTrigger : uint8_t { None = 0 };
enum class EndCondition : uint8_t { None = 0 };
enum class FingerTrigger : uint8_t { None = 0 };

// The title and the sentences of one dialogue step.
class Storyteller {
public:
    std::string mTitle;
    std::vector<std::string> sentences;
};

}  // namespace quillon::Storyteller
