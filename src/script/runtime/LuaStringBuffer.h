// A byte string exchanged with scripts as raw bytes, never decoded as text. Made from a
// byte array it shares that array with its maker; made from a pointer it owns a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace quillon {

class LuaStringBuffer {
public:
    using Bytes = std::shared_ptr<std::vector<uint8_t>>;

    LuaStringBuffer() : buffer(std::make_shared<std::vector<uint8_t>>()) {}
    // Copies `len` bytes from `source`.
    LuaStringBuffer(const uint8_t* source, size_t len)
        : buffer(std::make_shared<std::vector<uint8_t>>(source, source + len)) {}
    // Wraps `buf` without copying; a null array reads as empty.
    explicit LuaStringBuffer(Bytes buf) : buffer(buf ? std::move(buf) : std::make_shared<std::vector<uint8_t>>()) {}

    const uint8_t* data() const { return buffer->data(); }
    size_t size() const { return buffer->size(); }

    Bytes buffer;  // never null
};

}  // namespace quillon
