/*
 * Records calls to the host and plays back its answers through a frame hook on the current player.
 * Call, CallString and CallInt all pass through Record, which stores the call, queues the answers
 * it provokes and has EnsureDelivery install the hook. Deliver then sends the queued texts to the
 * object and method that "init_host" named. All state is static and carries over from one player
 * to the next until Reset.
 */
#include "host/HostActivity.h"

#include <any>
#include <memory>
#include <utility>

#include "engine/Messages.h"
#include "engine/Player.h"
#include "host/HostMethods.h"

namespace host {
namespace {

// One delivery hook per player; the token dies with the hook, so a new player gets its own.
struct Delivery {
    // The hook's closure holds the only lasting strong reference, so this expires when the player
    // drops the hook.
    std::weak_ptr<int> token;
    engine::Player* player = nullptr;
    int id = 0;
};

Delivery& TheDelivery() {
    static Delivery d;
    return d;
}

std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

}  // namespace

void HostActivity::Call(std::string method, std::vector<std::string> args) { Record(std::move(method), std::move(args)); }

std::string HostActivity::CallString(std::string method, std::vector<std::string> args) {
    std::string answer;
    // Chosen before Record, which moves the method name away.
    if (method == methods::kGetUniquePsuedoID) answer = deviceId;
    if (method == methods::kGetAdID) answer = adId;
    Record(std::move(method), std::move(args));
    return answer;
}

int32_t HostActivity::CallInt(std::string method, std::vector<std::string> args) {
    int32_t result = 0;
    if (method == methods::kCmdHost && !args.empty()) {
        if (const auto it = commandResults.find(args[0]); it != commandResults.end()) result = it->second;
    }
    Record(std::move(method), std::move(args));
    return result;
}

void HostActivity::Record(std::string method, std::vector<std::string> args) {
    sCalls.push_back({std::move(method), std::move(args)});
    // Stays valid through the branches below, since Answer appends to sAnswers and leaves sCalls
    // alone.
    const PluginCall& call = sCalls.back();
    if (call.method == methods::kInitHost && call.args.size() >= 2) {
        sCallbackObject = call.args[0];
        sCallbackMethod = call.args[1];
    } else if (call.method == methods::kCheckForConsent) {
        Answer("eea " + eea);
    } else if (call.method == methods::kCmdHost && !call.args.empty()) {
        const std::string& command = call.args[0];
        const std::string param = call.args.size() > 1 ? call.args[1] : std::string();
        if (command == commands::kBuy) {
            // For the parameter "coins 0 0" the first purchase gives "buy_rst coins order-1
            // token-1 sig-1". In Silent mode neither line applies and nothing is queued.
            if (storeMode == StoreMode::Purchase) Answer("buy_rst " + PurchaseLine(FirstWord(param)));
            if (storeMode == StoreMode::Error) Answer("buy_err " + storeError);
        } else if (command == commands::kRestore) {
            for (const std::string& line : owned) Answer("buy_rst " + line);
        }
    }
    // Needed even without a new answer: "init_host" may release answers queued earlier, and a new
    // player needs its own hook.
    EnsureDelivery();
}

void HostActivity::Answer(std::string text) {
    sAnswers.push_back(std::move(text));
    EnsureDelivery();
}

std::string HostActivity::PurchaseLine(std::string_view item) {
    const std::string n = std::to_string(++sPurchases);
    return std::string(item) + " order-" + n + " token-" + n + " sig-" + n;
}

void HostActivity::EnsureDelivery() {
    if (sCallbackObject.empty()) return;
    engine::Player* current = engine::Player::Current();
    Delivery& d = TheDelivery();
    // The address alone isn't enough, as a new player could be created where the old one was; the
    // token shows whether the hook still lives.
    if (!current || (!d.token.expired() && d.player == current)) return;
    auto token = std::make_shared<int>(0);
    d.token = token;
    d.player = current;
    d.id = current->AddFrameHook(engine::FramePoint::BeforeUpdate, [token] { Deliver(); });
}

void HostActivity::Deliver() {
    if (sCallbackObject.empty() || sAnswers.empty()) return;
    // Answers queued while these are handled go out next frame.
    std::vector<std::string> answers;
    answers.swap(sAnswers);
    // Copies, because a receiver may cause another "init_host" or a Reset while the loop runs.
    const std::string object = sCallbackObject;
    const std::string method = sCallbackMethod;
    for (std::string& text : answers) engine::Messages::SendMessage(object, method, std::any(std::move(text)));
}

bool HostActivity::WasCalled(std::string_view method) {
    for (const PluginCall& c : sCalls) {
        if (c.method == method) return true;
    }
    return false;
}

std::vector<std::string> HostActivity::commands() {
    std::vector<std::string> out;
    for (const PluginCall& c : sCalls) {
        if (c.method == methods::kCmdHost && !c.args.empty()) {
            // Gives "buy|coins 0 0", or "restore|" when the call had no parameter.
            out.push_back(c.args[0] + "|" + (c.args.size() > 1 ? c.args[1] : std::string()));
        }
    }
    return out;
}

void HostActivity::Reset() {
    Delivery& d = TheDelivery();
    // The stored player is dereferenced only if its hook lives and it is still the current one.
    if (!d.token.expired() && d.player == engine::Player::Current()) d.player->RemoveFrameHook(d.id);
    d = Delivery{};
    sCalls.clear();
    sAnswers.clear();
    sStartedActivities.clear();
    sCallbackObject.clear();
    sCallbackMethod.clear();
    deviceId = "quillon-device-0001";
    adId = "quillon-ad-0001";
    eea = "0";
    commandResults.clear();
    storeMode = StoreMode::Purchase;
    storeError = "cancelled";
    owned.clear();
    sPurchases = 0;
}

}  // namespace host
