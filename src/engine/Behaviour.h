// A component with the engine's callbacks and frame-stepped routines. Callbacks run
// while the behaviour is enabled and its scene object is active in the hierarchy.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/SerializedField.h"

namespace engine {

// Handle on a started routine; stale handles are ignored.
struct Coroutine {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Behaviour : public Component {
    ENGINE_TYPE(Behaviour, Component, "Engine")
public:
    bool enabled() const { return mEnabled; }
    void set_enabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Derived classes list these first in their own DescribeFields.
    static void DescribeFields(FieldList& fields) { fields.Field("enabled", &Behaviour::mEnabled); }

    // Starts `routine` on this behaviour: it runs to its first yield at once, then
    // the engine steps it. It ends with the behaviour, or when its object is deactivated.
    Coroutine StartCoroutine(Routine routine);
    // The same under a name that a stop by name finds. Starting stops nothing: routines
    // of one name may run side by side. The name is kept as a view, without a copy: its
    // text must outlive the routine (a literal or a static constant).
    Coroutine StartCoroutine(std::string_view name, Routine routine);
    void StopCoroutine(Coroutine handle);
    // Stops every running routine of that name on this behaviour; a routine that stops
    // its own name ends when its step returns.
    void StopCoroutine(std::string_view name);
    bool IsCoroutineRunning(std::string_view name) const;
    void StopAllCoroutines();

    // Runs `call` once, `seconds` of scaled game time from now, after the every-frame
    // callbacks of the frame that reaches that time (at the earliest the next frame).
    // Unlike routines, delayed calls go on while the object is inactive; they end only
    // with CancelInvoke or the behaviour's destruction.
    void Invoke(std::function<void()> call, float seconds);
    void CancelInvoke();
    bool IsInvoking() const;

    // Engine callbacks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool focus) {}
    virtual void OnApplicationPause(bool pause) {}

    // A plain behaviour is a useful host of routines.
    Behaviour() = default;

protected:
    void OnAttached() override;
    void OnDetaching() override;

private:
    friend class GameObject;
    friend class Player;
    // Brings callbacks in line with the object's active state and the enabled flag.
    void Refresh();

    bool mEnabled = true;
    bool mAwoken = false;
    bool mStarted = false;
    bool mEnableCalled = false;
    bool mStartQueued = false;
};

}  // namespace engine
