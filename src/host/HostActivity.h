// Stand-in for the Android host activity: records every plugin call by method name
// and answers the few queries the game makes, as a device would. Tests configure
// the answers and read the calls.
#pragma once

#include <string>
#include <vector>

namespace host {

struct PluginCall {
    std::string method;
    std::vector<std::string> args;
};

class HostActivity {
public:
    // Calls into the host activity.
    static void Call(std::string method, std::vector<std::string> args = {});
    static std::string CallString(std::string method, std::vector<std::string> args = {});

    // The scene object and method that receive the host's answers.
    static const std::string& callbackObject() { return sCallbackObject; }
    static const std::string& callbackMethod() { return sCallbackMethod; }

    // Device answers, configurable from tests.
    static inline std::string deviceId = "quillon-device-0001";
    static const std::vector<PluginCall>& calls() { return sCalls; }
    static bool WasCalled(const std::string& method);
    static void Reset();

private:
    static inline std::string sCallbackObject;
    static inline std::string sCallbackMethod;
    static inline std::vector<PluginCall> sCalls;
};

}  // namespace host
