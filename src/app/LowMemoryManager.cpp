#include "app/LowMemoryManager.h"

#include "app/FWDebugUtil.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"

namespace quillon {

void LowMemoryManager::Load(engine::GameObject* go) {
    if (instance || !go) return;
    go->AddComponent<LowMemoryManager>();
}

void LowMemoryManager::OnAttached() {
    // Made, whether or not through Load and whether or not its object is active yet.
    instance = this;
    engine::Behaviour::OnAttached();
}

void LowMemoryManager::Awake() {
    engine::Ref<LowMemoryManager> self(this);
    // The engine delivers the device's notice on the main thread.
    mListener = engine::Application::AddLowMemoryListener([self] {
        if (self) self->ReceivedMemoryWarning("");
    });
}

void LowMemoryManager::OnDestroy() {
    engine::Application::RemoveLowMemoryListener(mListener);
    if (instance.get() == this) instance.reset();
}

void LowMemoryManager::ReceivedMemoryWarning(const std::string&) {
    FWDebugUtil::LogNote("Low Memory Manager RECEIVED LOW MEMORY WARNING!");
    engine::Resources::UnloadUnusedAssets();
    // A managed heap's full collection has no counterpart here.
}

}  // namespace quillon
