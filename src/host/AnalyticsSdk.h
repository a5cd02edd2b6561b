// Stand-in for the analytics SDK: the dependency check, which on a device finishes on a
// task thread, the calls that set analytics up and log events, and the default
// application object. Tests choose the status the check ends with and whether it ends
// on its own thread or when they complete it, and read back every call in order.
// Everything but the check's completion is main-thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace host {

// What the dependency check found: 0 available, anything else a reason why not.
enum class DependencyStatus : int {
    Available = 0,
    Disabled = 1,
    Invalid = 2,
    Missing = 3,
    PermissionDenied = 4,
    UpdateRequired = 5,
    Updating = 6,
    Other = 7,
};
std::string_view DependencyStatusName(DependencyStatus status);

// One parameter of an event: a text or a 64-bit integer.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

// One call as the SDK received it: the method and its values, in order.
struct AnalyticsCall {
    std::string method;
    std::vector<AnalyticsParameter> parameters;
    // `method(name=value, ...)`, texts in double quotes.
    std::string ToString() const;
};

class AnalyticsSdk {
public:
    using CheckDone = std::function<void(DependencyStatus status)>;

    // The SDK's own names of its level-up event, the event's parameters and the user
    // property of the sign-up method.
    static constexpr std::string_view kEventLevelUp = "level_up";
    static constexpr std::string_view kParameterLevel = "level";
    static constexpr std::string_view kParameterCharacter = "character";
    static constexpr std::string_view kUserPropertySignUpMethod = "sign_up_method";

    // `done` hears the status on the check's own thread, or on the thread that calls
    // CompleteCheck while `deferCheck` is set.
    static void CheckAndFixDependenciesAsync(CheckDone done);
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static void SetUserProperty(std::string_view name, std::string_view value);
    static void SetUserId(std::string_view id);
    static void SetSessionTimeoutDuration(std::chrono::milliseconds duration);
    static void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters);
    static void ReleaseDefaultApp() { ++sReleased; }

    // ---- The device, configured by tests ----------------------------------------------
    static inline DependencyStatus checkStatus = DependencyStatus::Available;
    // Holds the check until CompleteCheck instead of ending it on a thread of its own.
    static inline bool deferCheck = false;
    // Ends a held check with `checkStatus` on the calling thread; nothing when none waits.
    static void CompleteCheck();
    // Waits until a check running on its own thread has called back.
    static void WaitCheck();

    static bool dependencyCheckStarted() { return sChecks > 0; }
    static int checkCount() { return sChecks; }
    static const std::vector<AnalyticsCall>& calls() { return sCalls; }
    static int releasedCount() { return sReleased; }
    static void Reset();

private:
    static void Record(std::string_view method, std::vector<AnalyticsParameter> parameters);

    static inline int sChecks = 0;
    static inline int sReleased = 0;
    static inline CheckDone sWaiting;
    static inline std::jthread sCheckThread;
    static inline std::vector<AnalyticsCall> sCalls;
};

}  // namespace host
