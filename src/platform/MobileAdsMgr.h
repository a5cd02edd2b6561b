// Ads holder: one named scene object under the root object, made in the first step of the
// load sequence, on which the scripts' first AdsInstall or AdsReset adds the ads component.
#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace quillon {

class MobileAdsMgr : public engine::Behaviour {
    ENGINE_TYPE(MobileAdsMgr, engine::Behaviour, "")
public:
    static inline MobileAdsMgr* mInstance = nullptr;
    static void Init();
    // The holder's scene object, where scripts add the ads component; null before Init.
    static engine::GameObject* GetGameObject();

protected:
    void OnDestroy() override;
};

}  // namespace quillon
