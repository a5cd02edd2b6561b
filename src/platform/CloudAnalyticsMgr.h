// Analytics holder: starts the SDK's dependency check on its first frame.
#pragma once

#include "engine/Behaviour.h"

namespace quillon {

class CloudAnalyticsMgr : public engine::Behaviour {
    ENGINE_TYPE(CloudAnalyticsMgr, engine::Behaviour, "")
public:
    static inline CloudAnalyticsMgr* mInstance = nullptr;
    static void Init();
    // Releases the SDK's default application object (on quit).
    static void ReleaseApp();
    bool available() const { return mAvailable; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool mAvailable = false;
};

}  // namespace quillon
