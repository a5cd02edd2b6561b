// A cheap scan that bounds the nesting of JSON text before a parser builds a tree of
// it, so hostile content cannot exhaust the stack or memory through nesting alone.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

class JsonDepth {
public:
    // True when no array or object nests deeper than `maxDepth` (strings are skipped).
    static bool Within(std::span<const uint8_t> text, int maxDepth);
};

}  // namespace engine
