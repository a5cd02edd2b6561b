#include "platform/CloudAnalyticsMgr.h"

#include "app/GameApp.h"
#include "engine/GameObject.h"
#include "host/AnalyticsSdk.h"

namespace quillon {

void CloudAnalyticsMgr::Init() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("CloudAnalyticsMgr", GameApp::GetRootObject());
    mInstance = go->AddComponent<CloudAnalyticsMgr>();
}

void CloudAnalyticsMgr::ReleaseApp() { host::AnalyticsSdk::ReleaseDefaultApp(); }

void CloudAnalyticsMgr::Start() {
    engine::Ref<CloudAnalyticsMgr> self(this);
    host::AnalyticsSdk::CheckAndFixDependenciesAsync([self](bool available) {
        if (self) self->mAvailable = available;
    });
}

void CloudAnalyticsMgr::OnDestroy() {
    if (mInstance == this) mInstance = nullptr;
}

}  // namespace quillon
