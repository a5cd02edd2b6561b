/*
 * Turns system random bytes into hexadecimal text for new ids, and hands the search for an
 * object's id component to the shared argument helper.
 */
#include "script/library/StringIdForTweenerComponent.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "script/library/ScriptComponentArg.h"

namespace quillon {

StringIdForTweenerComponent* StringIdForTweenerComponent::CheckArg(engine::GameObject* object) {
    return CheckComponentArg<StringIdForTweenerComponent>(object);
}

std::string StringIdForTweenerComponent::Generate() {
    std::array<uint8_t, 16> bytes{};
    // Never a weaker fallback: two objects sharing an id would tween as one.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("StringIdForTweenerComponent: no random bytes");
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first, so the text follows the byte order: 0x3F gives '3' and then 'f', two
        // digits a byte.
        id += kDigits[b >> 4];
        id += kDigits[b & 0x0F];
    }
    return id;
}

}  // namespace quillon
