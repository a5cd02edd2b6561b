// Arbitrary texts as answers of the host activity to the plugin bridge, after a command
// picked by the first byte (nothing, a purchase of product "p", a restore). An answer
// may only have the effects its tag allows: the purchase and error events for the
// purchase tags, the consent event for "eea 1", a new device id for "uuid", receipts in
// "bill/" for "buy_rst"; any other answer changes nothing, and nothing is written
// outside "bill/" and the receipt key.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFolder.h"
#include "app/GameGlobal.h"
#include "engine/Application.h"
#include "engine/Player.h"
#include "platform/iap.h"
#include "ui/OrlUI2DParent.h"

namespace {

namespace fs = std::filesystem;
using quillon::iap;

constexpr size_t kMaxInput = 4096;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Heard {
    std::string name;
    std::vector<std::string> args;
};

std::vector<Heard>& Events() {
    static std::vector<Heard> events;
    return events;
}

iap* Bridge() {
    // Never destroyed: the scene would go after the engine's own statics at exit.
    static engine::Player* player = nullptr;
    if (!player) {
        engine::Application::set_persistentDataPath(fuzzfolder::File("data"));
        fs::create_directories(fuzzfolder::File("data"));
        player = new engine::Player();
        iap::Init();
        quillon::OrlUI2DParent::AddObserver([](std::string_view name, std::span<const quillon::FWArg> args) {
            Heard h{std::string(name), {}};
            for (const quillon::FWArg& a : args) h.args.emplace_back(a.asText());
            Events().push_back(std::move(h));
        });
    }
    return iap::instance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    iap* bridge = Bridge();
    Check(bridge != nullptr);
    const std::string message(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t blank = message.find(' ');
    const std::string tag = message.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : message.substr(blank + 1);
    if (data[0] % 3 == 1) bridge->BuyItem("p");
    if (data[0] % 3 == 2) bridge->Restore();
    Events().clear();
    const std::string idBefore = iap::device_id;
    const int eeaBefore = quillon::GameGlobal::IsEEA;

    bridge->CallbackFromPlugin(message);

    for (const Heard& h : Events()) {
        if (h.name == "IAP_RST_OK") {
            Check(tag == "buy_rst" && h.args.size() == 2 && h.args[1] == rest);
        } else if (h.name == "IAP_RST_ERR") {
            Check(tag == "buy_err" && h.args.size() == 1 && h.args[0] == rest);
        } else if (h.name == "ZANTIVO_FLUSH_EEA") {
            Check(tag == "eea" && rest == "1");
        } else {
            Check(false);
        }
    }
    Check(Events().size() <= 1);
    if (tag == "buy_err") Check(Events().size() == 1);
    Check(iap::device_id == idBefore || (tag == "uuid" && iap::device_id == rest));
    Check(quillon::GameGlobal::IsEEA == eeaBefore || (tag == "eea" && rest == "1"));
    for (const auto& entry : fs::directory_iterator(fuzzfolder::File("data"))) {
        const std::string name = entry.path().filename().string();
        Check(name == "bill" || name == "user");
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fuzzfolder::File("data/user"), ec)) {
        Check(entry.path().filename() == "receipt.key");
    }
    // A receipt nobody deletes would make every later run slower.
    fs::remove_all(fuzzfolder::File("data/bill"), ec);
    return 0;
}
