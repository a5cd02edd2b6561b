/*
 * Views the asset's own bytes as text without copying, so the result must not outlive the asset.
 */
#include "engine/TextAsset.h"

namespace engine {

std::string_view TextAsset::text() const {
    std::string_view s(reinterpret_cast<const char*>(mBytes.data()), mBytes.size());
    if (s.size() >= 3 && static_cast<uint8_t>(s[0]) == 0xEF && static_cast<uint8_t>(s[1]) == 0xBB &&
        static_cast<uint8_t>(s[2]) == 0xBF) {
        s.remove_prefix(3);
    }
    return s;
}

}  // namespace engine
