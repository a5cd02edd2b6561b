#include "platform/iap.h"

#include "app/FWDebugUtil.h"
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

int32_t iap::do_cmd(std::string_view cmd, std::string_view param) {
    FWDebugUtil::Log("null func: do_cmd:{0}", cmd);
    return 0;
}

void iap::OnDestroy() {
    if (mInstance == this) mInstance = nullptr;
}

}  // namespace quillon
