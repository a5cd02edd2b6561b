// Plugin bridge to the host activity: purchases, login, alerts, consent, device ids.
// For now only its set-up exists: the holder object and the host's answer target, and
// the base form of a command to the host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"

namespace quillon {

class iap : public engine::Behaviour {
    ENGINE_TYPE(iap, engine::Behaviour, "")
public:
    static inline iap* mInstance = nullptr;
    static iap* instance() { return mInstance; }
    // Creates "iap_android" under the root object once and sets the bridge up.
    static void Init();
    // The host activity answers through this method.
    void CallbackFromPlugin(const std::string& message) { mLastMessage = message; }
    // The host activity's answer to a command; the base bridge has no host function for
    // it: logs "null func: do_cmd:" and the command, and answers 0.
    virtual int32_t do_cmd(std::string_view cmd, std::string_view param);

    const std::string& deviceId() const { return mDeviceId; }
    const std::string& lastMessage() const { return mLastMessage; }

protected:
    void OnDestroy() override;

private:
    std::string mDeviceId;
    std::string mLastMessage;
};

}  // namespace quillon
