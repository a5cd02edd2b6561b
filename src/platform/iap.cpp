#include "platform/iap.h"

#include "app/GameApp.h"
#include "engine/GameObject.h"
#include "host/HostActivity.h"

namespace quillon {

void iap::Init() {
    if (mInstance) return;
    engine::GameObject* root = GameApp::GetRootObject();
    engine::GameObject* go = engine::GameObject::Create("iap_android", root);
    mInstance = go->AddComponent<iap>();
    host::HostActivity::Call("SetCallbackTarget", {go->name(), "CallbackFromPlugin"});
    mInstance->mDeviceId = host::HostActivity::CallString("GetDeviceId");
}

void iap::OnDestroy() {
    if (mInstance == this) mInstance = nullptr;
}

}  // namespace quillon
