#include "host/SocialSdk.h"

namespace host {

void SocialSdk::Init(const InitDelegate& onInitComplete, const HideUnityDelegate& onHideUnity) {
    ++sInits;
    sOnInitComplete = onInitComplete;
    sOnHideUnity = onHideUnity;
    sInitWaiting = true;
    if (!deferInit) EndInit();
}

void SocialSdk::CompleteInit() {
    if (sInitWaiting) EndInit();
}

void SocialSdk::EndInit() {
    sInitWaiting = false;
    if (initSucceeds) sInitialized = true;
    // The callback may start another initialisation; call a copy.
    InitDelegate done = sOnInitComplete;
    if (done) done();
}

void SocialSdk::SetGameShown(bool shown) {
    HideUnityDelegate hide = sOnHideUnity;
    if (hide) hide(shown);
}

void SocialSdk::Reset() {
    initSucceeds = true;
    deferInit = false;
    sInitialized = false;
    sInitWaiting = false;
    sInits = 0;
    sActivations = 0;
    sOnInitComplete = nullptr;
    sOnHideUnity = nullptr;
}

}  // namespace host
