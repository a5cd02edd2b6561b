// Pretty-prints arbitrary text. Output grows with the nesting depth times the length, so
// inputs are capped; a compact JSON text must keep its value once pretty-printed.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/JsonHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string pretty = quillon::JsonHelper::FormatJson(text);
    const quillon::OrderedJson value = quillon::OrderedJson::parse(text, nullptr, false);
    if (value.is_discarded() || value.dump() != text) return 0;
    const quillon::OrderedJson again = quillon::OrderedJson::parse(pretty, nullptr, false);
    if (again != value) __builtin_trap();
    return 0;
}
