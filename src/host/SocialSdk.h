// Stand-in for the social login and share SDK: its initialisation with a completion
// callback and a hide-or-show callback, the app-activation event, the login with read
// permissions and the login-status query, and link shares. Tests decide whether an
// initialisation succeeds and when it ends, play the SDK hiding and showing the game, and
// set what a login, a status query and a share answer; those answers come at once, on the
// caller's (main) thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// What a share reports: cancelled, or an error text, or done with an optional post id.
struct SocialShareResult {
    bool cancelled = false;
    std::string error;
    std::string postId;
};

// What a login reports: whether the user is logged in, and the user id of the access token.
struct SocialLoginResult {
    bool loggedIn = false;
    std::string userId;
};

// What a login-status query reports: an error text, or a failure, or the user id.
struct SocialLoginStatus {
    std::string error;
    bool failed = false;
    std::string userId;
};

class SocialSdk {
public:
    using InitDelegate = std::function<void()>;
    using VisibilityDelegate = std::function<void(bool isGameShown)>;
    using ShareResult = SocialShareResult;
    using ShareDelegate = std::function<void(const ShareResult& result)>;
    using LoginDelegate = std::function<void(const SocialLoginResult& result)>;
    using LoginStatusDelegate = std::function<void(const SocialLoginStatus& status)>;
    struct Share {
        std::string uri;
        std::string title;
        std::string description;
    };

    static bool IsInitialized() { return sInitialized; }
    // Starts the initialisation; `onInitComplete` runs when it ends, at once unless
    // `deferInit` is set. `onVisibilityChanged` hears every later hide or show.
    static void Init(const InitDelegate& onInitComplete, const VisibilityDelegate& onVisibilityChanged);
    // The app-activation event.
    static void ActivateApp() { ++sActivations; }
    // Shares a link (no picture); `done` hears `shareResult` at once.
    static void ShareLink(const std::string& uri, const std::string& title, const std::string& description,
                          const ShareDelegate& done);

    // Logs in asking for `permissions`; `done` hears `loginResult` at once.
    static void LogInWithReadPermissions(std::vector<std::string> permissions, const LoginDelegate& done);
    // `done` hears `loginStatus` at once.
    static void GetLoginStatus(const LoginStatusDelegate& done);

    // Device side, configurable from tests.
    static inline bool initSucceeds = true;
    static inline bool deferInit = false;
    // Ends an initialisation held back by `deferInit`; nothing when none is waiting.
    static void CompleteInit();
    // The SDK hides the game (a login or share screen opens) or shows it again.
    static void SetGameShown(bool shown);
    static inline ShareResult shareResult;
    static inline SocialLoginResult loginResult;
    static inline SocialLoginStatus loginStatus;
    // The permissions each login asked for.
    static const std::vector<std::vector<std::string>>& logins() { return sLogins; }
    static int loginStatusCount() { return sStatusQueries; }
    static const std::vector<Share>& shares() { return sShares; }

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
    static inline std::vector<Share> sShares;
    static inline std::vector<std::vector<std::string>> sLogins;
    static inline int sStatusQueries = 0;
};

}  // namespace host
