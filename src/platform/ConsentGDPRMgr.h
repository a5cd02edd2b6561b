// Consent holder: asks the host activity once, on its first frame, whether the user falls
// under the European consent rules; the host's "eea" answer reaches the plugin bridge.
#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace quillon {

class ConsentGDPRMgr : public engine::Behaviour {
    ENGINE_TYPE(ConsentGDPRMgr, engine::Behaviour, "")
public:
    static inline ConsentGDPRMgr* mInstance = nullptr;
    static void Init();
    // The manager's scene object; null before Init.
    static engine::GameObject* GetGameObject();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace quillon
