// Reads arbitrary bytes as a cache file under each flag set (the first byte picks it:
// bit 0 deflated, bit 1 enciphered). The read must give a text within the plain-size cap
// or report an error, and a text it gives must store and read back unchanged.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/Application.h"
#include "engine/Settings.h"
#include "platform/qv_gameware.h"

namespace {

using quillon::qv_gameware;

constexpr size_t kMaxInput = 1 << 16;
// Smaller than the default, so a stream that inflates to the cap stays quick to fuzz.
constexpr int kCap = 1 << 20;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string dir = "/tmp/quillon-fuzz-cache-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    engine::Application::set_persistentDataPath(dir);
    engine::Settings::Override("max_inflate_bytes", std::to_string(kCap));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    Prepare();
    const bool compress = (data[0] & 1) != 0;
    const bool cipher = (data[0] & 2) != 0;
    std::ofstream(qv_gameware::GetCachePath() + "in", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    std::string text;
    try {
        text = qv_gameware::ReadFile("in", compress, cipher);
    } catch (const std::runtime_error&) {
        return 0;
    }
    Check(text.size() <= (compress ? static_cast<size_t>(kCap) : size - 1));
    Check(text.find('\0') == std::string::npos);
    if (text.empty()) return 0;
    qv_gameware::WriteFile("out", text, compress, cipher);
    Check(qv_gameware::ReadFile("out", compress, cipher) == text);
    return 0;
}
