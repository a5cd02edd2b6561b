/*
 * Counts open brackets in one pass over the bytes and stops at the first one past the limit,
 * checking nothing else about the JSON.
 */
#include "engine/JsonDepth.h"

namespace engine {

bool JsonDepth::Within(std::span<const uint8_t> text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const uint8_t c : text) {
        if (inString) {
            // The byte after a backslash is skipped, so an escaped quote does not end the string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace engine
