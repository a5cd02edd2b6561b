/*
 * Keeps at most one ads holder: a repeated Init does nothing, and destroying the holder clears
 * mInstance, so a later Init can make a new one.
 */
#include "platform/MobileAdsMgr.h"

#include "app/GameApp.h"
#include "engine/GameObject.h"

namespace quillon {

void MobileAdsMgr::Init() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("MobileAdsMgr", GameApp::GetRootObject());
    mInstance = go->AddComponent<MobileAdsMgr>();
}

engine::GameObject* MobileAdsMgr::GetGameObject() { return mInstance ? mInstance->gameObject() : nullptr; }

void MobileAdsMgr::OnDestroy() {
    if (mInstance == this) mInstance = nullptr;
}

}  // namespace quillon
