/*
 * Sends game events to the analytics SDK once its dependency check has succeeded. Start launches
 * the check, whose callback leaves its answer in static atomics; Update picks that up on a later
 * call and, on success, runs InitializeAnalytics, which opens the gate that LogEvent and
 * EventLevelUp test. LogEvent turns a JSON object into a flat parameter list through FlatMembers,
 * a streaming reader that builds no document tree. Some events also go to the host activity.
 */
#include "platform/CloudAnalyticsMgr.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "content/AssetBundleUri.h"
#include "host/HostActivity.h"
#include "host/HostMethods.h"
#include "platform/qv_gameware.h"

namespace quillon {
namespace {

using Json = nlohmann::ordered_json;
using host::AnalyticsParameter;

// The members of a top-level JSON object as (key, text) pairs in document order, read in
// one pass so that numbers keep the digits they were written with. A string member gives
// its characters, an array or object member its compact JSON text; a later member of the
// same key replaces the value in the earlier one's place. A top-level value that is no
// object gives nothing, but is still read to its end so that bad JSON is reported.
class FlatMembers final : public nlohmann::json_sax<Json> {
public:
    explicit FlatMembers(std::vector<AnalyticsParameter>& out) : mOut(out) {}

    bool isObject = false;
    std::string error;

    bool null() override { return Scalar("null"); }
    bool boolean(bool value) override { return Scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return Scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Scalar(std::to_string(value)); }
    // The written text is kept, so 1.50 stays "1.50" instead of being formatted again from the
    // double.
    bool number_float(number_float_t, const string_t& written) override { return Scalar(written); }
    // A top-level string is passed on bare, while a nested one is quoted and escaped again because
    // it becomes part of JSON text.
    bool string(string_t& value) override {
        if (mDepth == 1) return Member(std::move(value));
        return Scalar(Json(value).dump());
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open('{'); }
    bool end_object() override { return Close('}'); }
    bool start_array(std::size_t) override { return Open('['); }
    bool end_array() override { return Close(']'); }
    // A top-level key waits in mKey until its value is complete; a deeper one is written at once,
    // and mAfterKey keeps the comma off the value that follows.
    bool key(string_t& name) override {
        if (mDepth == 1) {
            mKey = name;
            return true;
        }
        Token(Json(name).dump());
        mNested += ':';
        mAfterKey = true;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

private:
    bool Scalar(std::string text) {
        if (mDepth == 1) return Member(std::move(text));
        if (mDepth > 1) Token(text);
        return true;  // a top-level scalar gives nothing
    }
    // mDepth is 0 outside the document and 1 among its members; mFirst holds one flag for each
    // open container below that. For {"b":{"x":[1,2]}} the inner brace starts mNested afresh, the
    // array's bracket is added as a token, and the inner closing brace hands {"x":[1,2]} to Member
    // under "b".
    bool Open(char bracket) {
        if (mDepth == 0) {
            isObject = bracket == '{';
        } else if (mDepth == 1) {
            mNested.assign(1, bracket);
            mFirst.assign(1, true);
        } else {
            Token(std::string_view(&bracket, 1));
            mFirst.push_back(true);
        }
        ++mDepth;
        return true;
    }
    // The depth drops first, so a return to 1 means that the member's own container has just
    // closed and its text is whole.
    bool Close(char bracket) {
        --mDepth;
        if (mDepth >= 1) {
            mNested += bracket;
            mFirst.pop_back();
            if (mDepth == 1) return Member(std::move(mNested));
        }
        return true;
    }
    // A value or key inside a nested container: a comma before all but the first.
    void Token(std::string_view text) {
        if (mAfterKey) {
            mAfterKey = false;
        } else if (!mFirst.empty()) {
            if (!mFirst.back()) mNested += ',';
            mFirst.back() = false;
        }
        mNested += text;
    }
    // The isObject test drops the elements of a top-level array, which also arrive at depth 1 but
    // have no key.
    bool Member(std::string text) {
        if (!isObject) return true;
        const auto same = std::find_if(mOut.begin(), mOut.end(), [&](const AnalyticsParameter& p) { return p.name == mKey; });
        if (same != mOut.end()) {
            same->value = std::move(text);
        } else {
            mOut.push_back({mKey, std::move(text)});
        }
        return true;
    }

    std::vector<AnalyticsParameter>& mOut;
    int mDepth = 0;
    std::string mKey;
    std::string mNested;        // the text of the member value being read, when it nests
    std::vector<bool> mFirst;   // per nested level: nothing written in it yet
    bool mAfterKey = false;
};

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

void CloudAnalyticsMgr::Init() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create("CloudAnalyticsMgr", GameApp::GetRootObject());
    mInstance = go->AddComponent<CloudAnalyticsMgr>();
}

engine::GameObject* CloudAnalyticsMgr::GetGameObject() { return mInstance ? mInstance->gameObject() : nullptr; }

void CloudAnalyticsMgr::ReleaseApp() { host::AnalyticsSdk::ReleaseDefaultApp(); }

void CloudAnalyticsMgr::Start() {
    mStartFrame = true;
    // Cleared before the check starts, so that Update cannot take an answer left from an earlier
    // run.
    sCheckAnswered.store(false);
    host::AnalyticsSdk::CheckAndFixDependenciesAsync([](host::DependencyStatus status) {
        // On the check's thread: nothing but the two atomics.
        mDependencyStatus.store(status);
        sCheckAnswered.store(true, std::memory_order_release);
    });
}

void CloudAnalyticsMgr::Update() {
    if (std::exchange(mStartFrame, false)) return;
    // The acquire pairs with the callback's release: once the flag reads true, the status stored
    // before it is visible here. mAnswerTaken lets one answer through, so a failed check is logged
    // once and not tried again by this object.
    if (mAnswerTaken || !sCheckAnswered.load(std::memory_order_acquire)) return;
    mAnswerTaken = true;
    const host::DependencyStatus status = mDependencyStatus.load();
    if (status == host::DependencyStatus::Available) {
        InitializeAnalytics();
    } else {
        FWDebugUtil::LogError("Could not resolve all analytics dependencies: " +
                              std::string(host::DependencyStatusName(status)));
    }
}

void CloudAnalyticsMgr::OnDestroy() {
    if (mInstance == this) mInstance = nullptr;
}

void CloudAnalyticsMgr::InitializeAnalytics() {
    host::AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    FWDebugUtil::Log("Set user properties.");
    host::AnalyticsSdk::SetUserProperty(host::AnalyticsSdk::kUserPropertySignUpMethod, AssetBundleUri::m_app_platform());
    host::AnalyticsSdk::SetUserId(qv_gameware::GetDeviceID());
    host::AnalyticsSdk::SetSessionTimeoutDuration(kSessionTimeout);
    // Set last, so that no event passes the gate before the user id, the property and the timeout
    // are in place.
    analyticsInitialized.store(true);
}

void CloudAnalyticsMgr::LogEvent(std::string_view e, std::string_view jsonDataString) {
    if (!mInstance || !analyticsInitialized.load()) {
        FWDebugUtil::LogWarning("CloudAnalyticsMgr not init .");
        return;
    }
    if (IsBlank(jsonDataString)) return;
    // pl is one buffer shared by all calls, so calls must not overlap.
    pl.clear();
    FlatMembers reader(pl);
    bool parsed = false;
    try {
        // The final true demands that the whole text be consumed, so anything after the closing
        // brace is an error. A text that breaks off midway may already have filled part of pl,
        // which is why a failure clears it.
        parsed = Json::sax_parse(jsonDataString, &reader, Json::input_format_t::json, true);
    } catch (const std::exception& ex) {
        reader.error = ex.what();
    }
    if (!parsed) {
        pl.clear();
        FWDebugUtil::LogError("Bad json str: {0}", reader.error);
        return;
    }
    // Valid JSON of another shape, such as [1], is dropped without a log line, whereas {} sends
    // the event with no parameters.
    if (!reader.isObject) return;
    host::AnalyticsSdk::LogEvent(e, pl);
    // Matches anywhere in the name, case included; the host gets the name alone, without the
    // parameters.
    if (e.find("Adward") != std::string_view::npos) {
        host::HostActivity::Call(std::string(host::methods::kLogAdImpressionEvent), {std::string(e)});
    }
}

void CloudAnalyticsMgr::EventLevelUp(int64_t lvl, std::string_view str) {
    if (!analyticsInitialized.load()) {
        FWDebugUtil::LogWarning("CloudAnalyticsMgr not init .");
        return;
    }
    const std::array<AnalyticsParameter, 2> parameters{{
        {std::string(host::AnalyticsSdk::kParameterLevel), lvl},
        {std::string(host::AnalyticsSdk::kParameterCharacter), std::string(str)},
    }};
    host::AnalyticsSdk::LogEvent(host::AnalyticsSdk::kEventLevelUp, parameters);
    host::HostActivity::Call(std::string(host::methods::kLogAchieveLevelEvent), {std::to_string(lvl)});
}

void CloudAnalyticsMgr::Reset() {
    // The check has to finish first, or its callback could store an answer after the clearing
    // below.
    host::AnalyticsSdk::WaitCheck();
    mDependencyStatus.store(host::DependencyStatus::Other);
    analyticsInitialized.store(false);
    sCheckAnswered.store(false);
    pl.clear();
}

}  // namespace quillon
