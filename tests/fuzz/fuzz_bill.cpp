// Arbitrary bytes as a stored receipt "bill/f": as they stand (a marker and tag only by
// chance), followed by a marker and arbitrary tag bytes, or enciphered and sealed under
// the install key as the store writes them (byte 0 picks). ReadBill gives the line with
// any seal left out; CheckBill deletes the file exactly when its line is empty, short or
// names another file, raises "IAP_RST_RESTORE" for it at most once and only when it is
// whole, and raises it for every whole ordinary receipt the store sealed itself.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFolder.h"
#include "engine/Application.h"
#include "platform/BillSeal.h"
#include "platform/qv_gameware.h"
#include "ui/OrlUI2DParent.h"

namespace {

namespace fs = std::filesystem;
using quillon::BillSeal;
using quillon::qv_gameware;

constexpr size_t kMaxInput = 1 << 14;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

int& Restores() {
    static int count = 0;
    return count;
}

void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Application::set_persistentDataPath(fuzzfolder::File("data"));
    fs::create_directories(fuzzfolder::File("data/bill"));
    quillon::OrlUI2DParent::AddObserver([](std::string_view name, std::span<const quillon::FWArg> args) {
        Check(name == "IAP_RST_RESTORE" && args.size() == 2 && args[0].asText() == "f");
        ++Restores();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    Prepare();
    const std::string path = fuzzfolder::File("data/bill/f");
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const int mode = data[0] % 4;
    bool sealedByStore = false;
    if (mode == 1 || mode == 2) {
        // A marker and 32 tag bytes, taken from the input where it has them.
        std::string tag = bytes.substr(0, 32);
        tag.resize(BillSeal::kTagSize, '\0');
        bytes += std::string(mode == 1 ? BillSeal::kOrdinary : BillSeal::kHeld) + tag;
    } else if (mode == 3) {
        try {
            qv_gameware::WriteBill("f", bytes, false, true);
            sealedByStore = true;
        } catch (const std::exception&) {
        }
    }
    if (!sealedByStore) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    std::string line;
    try {
        line = qv_gameware::ReadBill("f", false, true);
    } catch (const std::runtime_error&) {
        Check(false);
    }
    Check(line.find('\0') == std::string::npos);
    Check(line.size() <= fs::file_size(path));
    const auto fields = qv_gameware::BillFields(line);
    const bool whole = !line.empty() && fields.size() == 4 && fields[1] == "f";

    Restores() = 0;
    qv_gameware::CheckBill();
    Check(fs::exists(path) == whole);
    Check(Restores() <= 1);
    if (Restores() == 1) Check(whole);
    if (sealedByStore && whole) Check(Restores() == 1);
    std::error_code ec;
    fs::remove(path, ec);
    return 0;
}
