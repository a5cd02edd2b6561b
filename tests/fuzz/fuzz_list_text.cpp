// Reads arbitrary text with the five list readers of the toolkit. Each gives one element
// per part between separators, or reports a part that is not a number; the text readers
// give back exactly the parts.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qv_gameware.h"

namespace {

using quillon::qv_gameware;

constexpr size_t kMaxInput = 1 << 14;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

size_t Parts(std::string_view text, char separator) {
    if (text.empty()) return 0;
    size_t n = 1;
    for (char c : text) n += c == separator;
    return n;
}

template <class Read>
void Numbers(std::string_view text, char separator, Read read) {
    try {
        Check(read(text).size() == Parts(text, separator));
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
}

void Strings(std::string_view text, char separator, const std::vector<std::string>& parts) {
    Check(parts.size() == Parts(text, separator));
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) joined += (i ? std::string(1, separator) : "") + parts[i];
    Check(joined == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Numbers(text, '*', qv_gameware::load_int);
    Numbers(text, ',', qv_gameware::load_int_dot);
    Numbers(text, '*', qv_gameware::load_float);
    Strings(text, '*', qv_gameware::load_string(text));
    Strings(text, ',', qv_gameware::load_string_dot(text));
    return 0;
}
