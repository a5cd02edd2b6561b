// Stand-in for the Android host activity: it records every call by method name and
// answers as a device would, configured by tests. Its answers (purchases, consent and
// any text a test queues) wait until the game has named its receiver ("init_host"),
// then go out at the start of the next frame, one at a time, by the engine's named
// method call. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/Intent.h"

namespace host {

struct PluginCall {
    std::string method;
    std::vector<std::string> args;
};

class HostActivity {
public:
    // How the store answers "buy": a "buy_rst" line for the item, a "buy_err" line, or nothing.
    enum class StoreMode { Purchase, Error, Silent };

    // Calls into the host activity: no result, a text, an integer.
    static void Call(std::string method, std::vector<std::string> args = {});
    static std::string CallString(std::string method, std::vector<std::string> args = {});
    static int32_t CallInt(std::string method, std::vector<std::string> args = {});
    // Starts an activity for the intent (here: records it).
    static void StartActivity(const Intent& intent) { sStartedActivities.push_back(intent); }
    static const std::vector<Intent>& startedActivities() { return sStartedActivities; }

    // The scene object and method that receive the answers; empty before "init_host".
    static const std::string& callbackObject() { return sCallbackObject; }
    static const std::string& callbackMethod() { return sCallbackMethod; }

    // ---- The device, configured by tests ----------------------------------------------
    // "GetUniquePsuedoID" and "GetAdID".
    static inline std::string deviceId = "quillon-device-0001";
    static inline std::string adId = "quillon-ad-0001";
    // What "CheckForConsent" answers after "eea ".
    static inline std::string eea = "0";
    // The results of "cmd_host" by command; 0 for any other.
    static inline std::map<std::string, int32_t, std::less<>> commandResults;
    static inline StoreMode storeMode = StoreMode::Purchase;
    static inline std::string storeError = "cancelled";
    // The purchase lines "restore" reports, one answer each.
    static inline std::vector<std::string> owned;

    // Queues any answer text.
    static void Answer(std::string text);
    static size_t waitingAnswers() { return sAnswers.size(); }
    // The purchase line the store writes for an item: the product id first, then the
    // receipt name, a token and a signature, all made from a counter.
    static std::string PurchaseLine(std::string_view item);

    static const std::vector<PluginCall>& calls() { return sCalls; }
    static bool WasCalled(std::string_view method);
    // The commands sent through "cmd_host", as "command|parameter".
    static std::vector<std::string> commands();
    static void Reset();

private:
    static void Record(std::string method, std::vector<std::string> args);
    static void EnsureDelivery();
    static void Deliver();

    static inline std::string sCallbackObject;
    static inline std::string sCallbackMethod;
    static inline std::vector<PluginCall> sCalls;
    static inline std::vector<std::string> sAnswers;
    static inline std::vector<Intent> sStartedActivities;
    static inline int sPurchases = 0;
};

}  // namespace host
