// Plugin bridge to the host activity: purchases, login, alerts, consent, device ids.
// For now only its set-up exists: the holder object and the host's answer target.
#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace quillon {

class iap : public engine::Behaviour {
    ENGINE_TYPE(iap, engine::Behaviour, "")
public:
    static inline iap* mInstance = nullptr;
    // Creates "iap_android" under the root object once and sets the bridge up.
    static void Init();
    // The host activity answers through this method.
    void CallbackFromPlugin(const std::string& message) { mLastMessage = message; }

    const std::string& deviceId() const { return mDeviceId; }
    const std::string& lastMessage() const { return mLastMessage; }

protected:
    void OnDestroy() override;

private:
    std::string mDeviceId;
    std::string mLastMessage;
};

}  // namespace quillon
