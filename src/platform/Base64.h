// Base64 with the standard alphabet and "=" padding, for byte strings carried as text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> bytes);
    // None for a text that is not padded Base64 of the standard alphabet (whitespace included).
    static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace quillon
