#include "content/HTTPWrapMgr.h"

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"

namespace quillon {
namespace {
engine::Routine HTTPRoutine() {
    for (;;) co_yield nullptr;
}
}  // namespace

HTTPWrapMgr* HTTPWrapMgr::Get() {
    if (!instance) instance = new HTTPWrapMgr();
    return instance;
}

void HTTPWrapMgr::Create() {
    HTTPWrapMgr* mgr = Get();
    GameApp* root = GameApp::mInstance.get();
    if (root) {
        root->StartCoroutine(HTTPRoutine());
        mgr->mDaemonStarted = true;
    }
}

void HTTPWrapMgr::Destroy() {
    FWDebugUtil::LogNote("[HTTPWrapMgr] destroy...");
    Get();
}

}  // namespace quillon
