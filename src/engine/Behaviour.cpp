/*
 * Turns changes in the enabled flag and the object's active state into lifecycle callbacks, and
 * hands routines and delayed calls to the current Player. Attaching registers with the player and
 * then calls Refresh, which compares the wanted state with flags recording the callbacks already
 * made. With no current player, starting or stopping work does nothing and the queries answer
 * false.
 */
#include "engine/Behaviour.h"

#include "engine/GameObject.h"
#include "engine/Player.h"

namespace engine {

bool Behaviour::isActiveAndEnabled() const {
    return mEnabled && gameObject() && gameObject()->activeInHierarchy() && !destroyed();
}

void Behaviour::set_enabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    Refresh();
}

void Behaviour::Refresh() {
    GameObject* go = gameObject();
    const bool live = go && go->activeInHierarchy();
    if (live && !mAwoken) {
        // Set before the call, so Awake can change the enabled flag and re-enter Refresh without
        // being run twice.
        mAwoken = true;
        Awake();
    }
    // Worked out after Awake, so a behaviour that disables itself there gets no OnEnable.
    const bool shouldRun = live && mEnabled;
    if (shouldRun && !mEnableCalled) {
        mEnableCalled = true;
        OnEnable();
        // Start is queued on the first enable; later enables find the flag set and skip it.
        if (!mStarted && !mStartQueued) {
            if (Player* p = Player::Current()) p->QueueStart(this);
            mStartQueued = true;
        }
    } else if (!shouldRun && mEnableCalled) {
        mEnableCalled = false;
        OnDisable();
    }
    // Routines end when the object is deactivated (disabling the behaviour alone keeps them).
    if (!live) StopAllCoroutines();
}

Coroutine Behaviour::StartCoroutine(Routine routine) { return StartCoroutine(std::string_view(), std::move(routine)); }

Coroutine Behaviour::StartCoroutine(std::string_view name, Routine routine) {
    Player* p = Player::Current();
    // A host that is inactive or destroyed yields an empty handle, which tests false.
    if (!p || !gameObject() || !gameObject()->activeInHierarchy() || destroyed()) return {};
    return p->StartRoutine(this, std::move(routine), name);
}

void Behaviour::StopCoroutine(Coroutine handle) {
    if (Player* p = Player::Current()) p->StopRoutine(this, handle);
}

void Behaviour::StopCoroutine(std::string_view name) {
    if (Player* p = Player::Current()) p->StopRoutines(this, name);
}

bool Behaviour::IsCoroutineRunning(std::string_view name) const {
    const Player* p = Player::Current();
    return p && p->IsRoutineRunning(this, name);
}

void Behaviour::StopAllCoroutines() {
    if (Player* p = Player::Current()) p->StopRoutines(this);
}

void Behaviour::Invoke(std::function<void()> call, float seconds) {
    Player* p = Player::Current();
    if (!p || !call || destroyed()) return;
    p->Invoke(this, std::move(call), seconds);
}

void Behaviour::CancelInvoke() {
    if (Player* p = Player::Current()) p->CancelInvokes(this);
}

bool Behaviour::IsInvoking() const {
    const Player* p = Player::Current();
    return p && p->IsInvoking(this);
}

void Behaviour::OnAttached() {
    if (Player* p = Player::Current()) p->Register(this);
    Refresh();
}

void Behaviour::OnDetaching() {
    // OnDisable comes before OnDestroy, and a behaviour that was never awoken gets neither.
    if (mEnableCalled) {
        mEnableCalled = false;
        OnDisable();
    }
    if (mAwoken) OnDestroy();
    if (Player* p = Player::Current()) {
        // Cleared after the callbacks, so work that they start ends too.
        p->StopRoutines(this);
        p->CancelInvokes(this);
        p->Unregister(this);
    }
}

}  // namespace engine
