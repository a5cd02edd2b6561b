// Stand-in for the social login and share SDK: its initialisation with a completion
// callback and a hide-or-show callback, and the app-activation event. Tests decide
// whether an initialisation succeeds and when it ends, and play the SDK hiding and
// showing the game.
#pragma once

#include <functional>

namespace host {

class SocialSdk {
public:
    using InitDelegate = std::function<void()>;
    using VisibilityDelegate = std::function<void(bool isGameShown)>;

    static bool IsInitialized() { return sInitialized; }
    // Starts the initialisation; `onInitComplete` runs when it ends, at once unless
    // `deferInit` is set. `onVisibilityChanged` hears every later hide or show.
    static void Init(const InitDelegate& onInitComplete, const VisibilityDelegate& onVisibilityChanged);
    // The app-activation event.
    static void ActivateApp() { ++sActivations; }

    // Device side, configurable from tests.
    static inline bool initSucceeds = true;
    static inline bool deferInit = false;
    // Ends an initialisation held back by `deferInit`; nothing when none is waiting.
    static void CompleteInit();
    // The SDK hides the game (a login or share screen opens) or shows it again.
    static void SetGameShown(bool shown);

    static int initCount() { return sInits; }
    static int activateCount() { return sActivations; }
    static void Reset();

private:
    static void EndInit();

    static inline bool sInitialized = false;
    static inline bool sInitWaiting = false;
    static inline int sInits = 0;
    static inline int sActivations = 0;
    static inline InitDelegate sOnInitComplete;
    static inline VisibilityDelegate sOnVisibilityChanged;
};

}  // namespace host
