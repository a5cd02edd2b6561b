// Arbitrary text as a constant file: the parser must end every input with its values or
// with one of its failures, whatever the tokens, comments and nesting.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "script/runtime/LuaRgsXCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    quillon::LuaRgsXCode code;
    try {
        code.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;  // a malformed file, or a name used before it was defined
    } catch (const std::out_of_range&) {
        return 0;
    }
    // Every constant stands for a sum of 32-bit numbers, of at most one per byte.
    for (const auto& [name, value] : code.Values()) {
        if (name.empty() || !(value == value) || value > 4294967296.0 * static_cast<double>(size + 1) ||
            value < -4294967296.0 * static_cast<double>(size + 1)) {
            __builtin_trap();
        }
    }
    return 0;
}
