#include "host/HostActivity.h"

namespace host {

void HostActivity::Call(std::string method, std::vector<std::string> args) {
    if (method == "SetCallbackTarget" && args.size() >= 2) {
        sCallbackObject = args[0];
        sCallbackMethod = args[1];
    }
    sCalls.push_back({std::move(method), std::move(args)});
}

std::string HostActivity::CallString(std::string method, std::vector<std::string> args) {
    const bool deviceQuery = method == "GetDeviceId";
    Call(std::move(method), std::move(args));
    return deviceQuery ? deviceId : std::string();
}

bool HostActivity::WasCalled(const std::string& method) {
    for (const PluginCall& c : sCalls) {
        if (c.method == method) return true;
    }
    return false;
}

void HostActivity::Reset() {
    sCalls.clear();
    sCallbackObject.clear();
    sCallbackMethod.clear();
    deviceId = "quillon-device-0001";
}

}  // namespace host
