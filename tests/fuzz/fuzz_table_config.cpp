// Reads arbitrary text as a data-table description through the start-up load's check,
// from a loose file as content overrides arrive: whatever the text, the answer is a
// description with files, or none.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "content/AssetBundleUri.h"
#include "data/MBLoadAssistor.h"
#include "engine/Application.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxInput = 1 << 16;

struct Device {
    fs::path root = fuzzfolder::Path();
    Device() {
        fs::create_directories(root / "res" / "mb" / "json");
        engine::Application::set_persistentDataPath(root.string());
        quillon::AssetBundleUri::Reset();
    }
    fs::path file() const { return root / "res" / "mb" / "json" / "fuzz.json"; }
};

const Device& TheDevice() {
    static const Device device;
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const Device& device = TheDevice();
    {
        std::ofstream out(device.file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto cfg = quillon::MBLoadAssistor::LoadTableConfig("mb/json/fuzz");
    if (cfg && cfg->files.empty()) __builtin_trap();
    return 0;
}
