// Arbitrary parameter texts of an analytics free event: nothing throws, and an event is
// sent exactly when the text is a JSON object, with one parameter for each of its
// distinct keys, in the order they first appear.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "engine/Player.h"
#include "host/AnalyticsSdk.h"
#include "platform/CloudAnalyticsMgr.h"

namespace {

using quillon::CloudAnalyticsMgr;

constexpr size_t kMaxInput = 8192;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void SetUp() {
    static engine::Player* player = nullptr;
    if (player) return;
    player = new engine::Player();
    CloudAnalyticsMgr::Init();
    CloudAnalyticsMgr::analyticsInitialized = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    SetUp();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t before = host::AnalyticsSdk::calls().size();

    CloudAnalyticsMgr::LogEvent("e", text);

    const size_t sent = host::AnalyticsSdk::calls().size() - before;
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    Check(sent == (parsed.is_object() ? 1u : 0u));
    if (sent) {
        const auto& parameters = host::AnalyticsSdk::calls().back().parameters;
        Check(parameters.size() == parsed.size());
        size_t i = 0;
        for (const auto& [key, value] : parsed.items()) Check(parameters[i++].name == key);
    }
    host::AnalyticsSdk::Reset();
    return 0;
}
