// A byte string exchanged with scripts as raw bytes, never decoded as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillon {

class LuaStringBuffer {
public:
    LuaStringBuffer() = default;
    // Copies `len` bytes from `source`.
    LuaStringBuffer(const uint8_t* source, size_t len) : buffer(source, source + len) {}
    explicit LuaStringBuffer(std::vector<uint8_t> buf) : buffer(std::move(buf)) {}

    std::vector<uint8_t> buffer;
};

}  // namespace quillon
