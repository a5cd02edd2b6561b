/*
 * Creates the consent holder at most once and sends the host its consent question from Start,
 * without waiting for or reading an answer here.
 */
#include "platform/ConsentGDPRMgr.h"

#include "app/GameApp.h"
#include "engine/GameObject.h"
#include "host/HostActivity.h"
#include "host/HostMethods.h"

namespace quillon {

void ConsentGDPRMgr::Init() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("ConsentGDPRMgr", GameApp::GetRootObject());
    mInstance = go->AddComponent<ConsentGDPRMgr>();
}

engine::GameObject* ConsentGDPRMgr::GetGameObject() { return mInstance ? mInstance->gameObject() : nullptr; }

void ConsentGDPRMgr::Start() { host::HostActivity::Call(std::string(host::methods::kCheckForConsent)); }

void ConsentGDPRMgr::OnDestroy() {
    // Clearing the pointer lets a later Init create a holder again.
    if (mInstance == this) mInstance = nullptr;
}

}  // namespace quillon
