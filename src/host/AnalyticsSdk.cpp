/*
 * Runs a simulated dependency check and records the analytics calls made to it. The setters and
 * LogEvent turn their arguments into named parameters and pass them to Record, which appends to
 * one shared list. A check either calls back on its own thread or is held until CompleteCheck.
 */
#include "host/AnalyticsSdk.h"

#include <array>
#include <utility>

namespace host {

std::string_view DependencyStatusName(DependencyStatus status) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "Available", "Disabled", "Invalid", "Missing", "PermissionDenied", "UpdateRequired", "Updating", "Other",
    };
    const auto i = static_cast<size_t>(status);
    // A negative status becomes a huge size_t, so this one comparison catches both ends of the
    // range.
    return i < kNames.size() ? kNames[i] : "Unknown";
}

std::string AnalyticsCall::ToString() const {
    std::string out = method + "(";
    for (size_t i = 0; i < parameters.size(); ++i) {
        const AnalyticsParameter& p = parameters[i];
        if (i) out += ", ";
        out += p.name + "=";
        if (const auto* text = std::get_if<std::string>(&p.value)) {
            out += "\"" + *text + "\"";
        } else {
            out += std::to_string(std::get<int64_t>(p.value));
        }
    }
    return out + ")";
}

void AnalyticsSdk::CheckAndFixDependenciesAsync(CheckDone done) {
    ++sChecks;
    // An earlier check has to finish first, since there is one thread slot to reuse.
    WaitCheck();
    if (deferCheck) {
        sWaiting = std::move(done);
        return;
    }
    // The status is copied now, so later changes to checkStatus do not reach this check; a held
    // check reads it on completion.
    sCheckThread = std::jthread([done = std::move(done), status = checkStatus] {
        if (done) done(status);
    });
}

void AnalyticsSdk::CompleteCheck() {
    // The slot is emptied before the call, so the callback can start another held check without
    // losing it.
    CheckDone done = std::exchange(sWaiting, nullptr);
    if (done) done(checkStatus);
}

void AnalyticsSdk::WaitCheck() {
    if (sCheckThread.joinable()) sCheckThread.join();
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    Record("SetAnalyticsCollectionEnabled", {{"enabled", int64_t{enabled ? 1 : 0}}});
}

void AnalyticsSdk::SetUserProperty(std::string_view name, std::string_view value) {
    Record("SetUserProperty", {{std::string(name), std::string(value)}});
}

void AnalyticsSdk::SetUserId(std::string_view id) { Record("SetUserId", {{"id", std::string(id)}}); }

void AnalyticsSdk::SetSessionTimeoutDuration(std::chrono::milliseconds duration) {
    Record("SetSessionTimeoutDuration", {{"ms", static_cast<int64_t>(duration.count())}});
}

void AnalyticsSdk::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) {
    // Event lev with level 3 reads back as LogEvent:lev(level=3). The parameters are copied, so
    // the caller's array may go away.
    Record("LogEvent:" + std::string(name), {parameters.begin(), parameters.end()});
}

void AnalyticsSdk::Record(std::string_view method, std::vector<AnalyticsParameter> parameters) {
    sCalls.push_back({std::string(method), std::move(parameters)});
}

void AnalyticsSdk::Reset() {
    // Join first, so that no callback of an old check runs after the state is cleared. A held
    // callback is dropped uncalled.
    WaitCheck();
    checkStatus = DependencyStatus::Available;
    deferCheck = false;
    sWaiting = nullptr;
    sChecks = 0;
    sReleased = 0;
    sCalls.clear();
}

}  // namespace host
