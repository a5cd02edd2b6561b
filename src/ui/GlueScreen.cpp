/*
 * Binds the shared frame registry to the screen this object carries and unbinds it on destruction.
 * Awake fills the registry before it starts the coroutine, which needs it to create the start
 * frame; the start mode decides whether the coroutine runs by itself and whether it raises the
 * account event.
 */
#include "ui/GlueScreen.h"

#include "content/AssetBundleManager.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "toolkit/Camera.h"
#include "toolkit/Root.h"
#include "ui/OrlUI2DParent.h"
#include "ui/UIFrameStrata.h"

namespace quillon {
namespace {

// The first active and enabled UI camera on `go` or below it.
toolkit::Camera* FindActiveCamera(const engine::GameObject* go) {
    // An inactive object ends the search of its whole branch. Otherwise an object's own components
    // come before its children, depth first.
    if (!go->activeInHierarchy()) return nullptr;
    for (engine::Component* c : go->components()) {
        auto* camera = dynamic_cast<toolkit::Camera*>(c);
        if (camera && camera->enabled()) return camera;
    }
    for (const engine::Transform* child : go->transform()->children()) {
        if (toolkit::Camera* camera = FindActiveCamera(child->gameObject())) return camera;
    }
    return nullptr;
}

}  // namespace

void GlueScreen::Awake() {
    STrans = transform();
    OrlUI2DParent::Clear();
    OrlUI2DParent::ParentCanvas = gameObject();
    if (const toolkit::Root* root = gameObject()->GetComponent<toolkit::Root>()) OrlUI2DParent::AdaptUIPortrait(root);
    OrlUI2DParent::UICamera = FindActiveCamera(gameObject());
    // Copied before the coroutine starts, which reads glue_conf again after its wait.
    glue_conf = glue_conf_s;
    if (glue_conf == k_acct_app1st) StartCoroutine(GlueScreenStartGame());
}

engine::Routine GlueScreen::GlueScreenStartGame() {
    const engine::Ref<engine::ObjectTemplate> prefab = AssetBundleManager::Load<engine::ObjectTemplate>(GxPREFAB);
    if (!prefab) co_return;
    co_yield nullptr;
    // The prefab may be destroyed during the frame's wait, so the reference is tested again.
    if (!prefab) co_return;
    // A start frame without a LuaCSFrame stays unregistered; the account step begins all the same.
    if (LuaCSFrame* frame = OrlUI2DParent::GetOrCreateFrame(kStartFrame, prefab.get(), nullptr)) {
        frame->SetFrameStrata(static_cast<int32_t>(UIFrameStrata::BACKGROUND));
        frame->BringToFront(0);
    }
    if (glue_conf == k_acct_app1st) OrlUI2DParent::CallOnEvent(kAccountEvent);
}

void GlueScreen::GlueScreenToACCOUNT() { StartCoroutine(GlueScreenStartGame()); }

void GlueScreen::OnDestroy() {
    // Only the current mode is reset; glue_conf_s stays for the next menu root to read.
    glue_conf = k_0;
    STrans.reset();
    OrlUI2DParent::UICamera.reset();
    OrlUI2DParent::ParentCanvas.reset();
    OrlUI2DParent::Clear();
}

}  // namespace quillon
