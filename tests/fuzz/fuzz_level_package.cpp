// Reads arbitrary text as a level package: it must give levels or fail with a JSON
// error, and the levels it gives must write a text that reads back to the same text.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/JsonHelper.h"
#include "puzzle/board/BubbleData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quillon::BubbleData::LevelList levels;
    try {
        levels = quillon::BubbleData::Json::Deserialize(text);
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    for (const auto& level : levels) {
        if (!level) __builtin_trap();
    }
    const std::string written = quillon::JsonHelper::Serialize(levels, true);
    if (quillon::JsonHelper::Serialize(quillon::BubbleData::Json::Deserialize(written), true) != written) {
        __builtin_trap();
    }
    return 0;
}
