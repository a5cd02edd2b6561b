// Consent holder: asks the host activity to check for consent on its first frame.
#pragma once

#include "engine/Behaviour.h"

namespace quillon {

class ConsentGDPRMgr : public engine::Behaviour {
    ENGINE_TYPE(ConsentGDPRMgr, engine::Behaviour, "")
public:
    static inline ConsentGDPRMgr* mInstance = nullptr;
    static void Init();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace quillon
