// Decodes arbitrary response bodies as the HTTP request class's "dataAsText" does: the
// text is valid UTF-8, a valid body comes back unchanged, and no more than three bytes
// of text stand for one byte of body.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/library/LuaToHttpRequest.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const uint32_t least = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string text = quillon::LuaToHttpRequest::DecodeUtf8(body);
    Check(IsUtf8(text));
    Check(text.size() <= 3 * size);
    if (IsUtf8(body)) Check(text == body);
    return 0;
}
