// Inflates arbitrary input as the toolkit's packed strings (the first byte even: the rest
// read as Base64 text) or as a zlib stream for Zip.Uncompress (odd). Each must give a
// value within the plain-size cap or report the failure; a value must pack and unpack
// back unchanged.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "platform/qv_gameware.h"
#include "platform/qv_zlib.h"

namespace {

using quillon::qv_gameware;
using quillon::qv_zlib;

constexpr size_t kMaxInput = 1 << 16;
constexpr int kCap = 1 << 20;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    static const bool capped = (engine::Settings::Override("max_inflate_bytes", std::to_string(kCap)), true);
    (void)capped;
    if ((data[0] & 1) == 0) {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        std::string plain;
        try {
            plain = qv_gameware::StrUncompress(text);
        } catch (const std::invalid_argument&) {
            return 0;
        }
        Check(plain.size() <= static_cast<size_t>(kCap));
        Check(qv_gameware::StrUncompress(qv_gameware::StrCompress(plain)) == plain);
    } else {
        const std::vector<uint8_t> stream(data + 1, data + size);
        const auto plain = qv_zlib::Zip::Uncompress(stream);
        if (!plain) return 0;
        Check(plain->size() <= static_cast<size_t>(kCap));
        Check(qv_zlib::Zip::Uncompress(qv_zlib::Zip::Compress(*plain)) == plain);
    }
    return 0;
}
