/*
 * Answers each request on the caller's own stack from the public static result fields, after
 * noting it in static lists or counters that stay until Reset. Init is the one step that can be
 * split in two: with deferInit set it stops after storing the callbacks, and CompleteInit later
 * runs the same ending.
 */
#include "host/SocialSdk.h"

#include <utility>

namespace host {

void SocialSdk::Init(const InitDelegate& onInitComplete, const VisibilityDelegate& onVisibilityChanged) {
    ++sInits;
    sOnInitComplete = onInitComplete;
    sOnVisibilityChanged = onVisibilityChanged;
    sInitWaiting = true;
    if (!deferInit) EndInit();
}

void SocialSdk::CompleteInit() {
    if (sInitWaiting) EndInit();
}

void SocialSdk::EndInit() {
    // Cleared before the callback, so a deferred Init started inside it stays waiting for its own
    // CompleteInit.
    sInitWaiting = false;
    // On failure the callback still runs, so callers have to ask IsInitialized.
    if (initSucceeds) sInitialized = true;
    // The callback may start another initialisation; call a copy.
    InitDelegate done = sOnInitComplete;
    if (done) done();
}

void SocialSdk::SetGameShown(bool shown) {
    VisibilityDelegate changed = sOnVisibilityChanged;
    if (changed) changed(shown);
}

void SocialSdk::ShareLink(const std::string& uri, const std::string& title, const std::string& description,
                          const ShareDelegate& done) {
    sShares.push_back({uri, title, description});
    if (done) done(shareResult);
}

void SocialSdk::LogInWithReadPermissions(std::vector<std::string> permissions, const LoginDelegate& done) {
    sLogins.push_back(std::move(permissions));
    if (done) done(loginResult);
}

void SocialSdk::GetLoginStatus(const LoginStatusDelegate& done) {
    ++sStatusQueries;
    if (done) done(loginStatus);
}

void SocialSdk::Reset() {
    initSucceeds = true;
    deferInit = false;
    sInitialized = false;
    sInitWaiting = false;
    sInits = 0;
    sActivations = 0;
    sOnInitComplete = nullptr;
    sOnVisibilityChanged = nullptr;
    shareResult = ShareResult{};
    sShares.clear();
    loginResult = SocialLoginResult{};
    loginStatus = SocialLoginStatus{};
    sLogins.clear();
    sStatusQueries = 0;
}

}  // namespace host
