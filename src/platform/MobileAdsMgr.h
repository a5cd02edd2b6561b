// Ads holder; the ad channels join it when advertising lands.
#pragma once

#include "engine/Behaviour.h"

namespace quillon {

class MobileAdsMgr : public engine::Behaviour {
    ENGINE_TYPE(MobileAdsMgr, engine::Behaviour, "")
public:
    static inline MobileAdsMgr* mInstance = nullptr;
    static void Init();

protected:
    void OnDestroy() override;
};

}  // namespace quillon
