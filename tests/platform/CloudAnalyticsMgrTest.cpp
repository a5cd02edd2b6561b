// Analytics and consent: the dependency check and the set-up it leads to, free events
// from JSON texts and the level-up event, the drops before and after a failed check, and
// the consent request of the consent manager's first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "host/AnalyticsSdk.h"
#include "platform/CloudAnalyticsMgr.h"
#include "platform/ConsentGDPRMgr.h"
#include "support/HostCalls.h"
#include "support/LogCapture.h"

namespace platformtest {
namespace {

using host::AnalyticsSdk;
using host::DependencyStatus;
using quillon::CloudAnalyticsMgr;

constexpr const char* kNotInit = "CloudAnalyticsMgr not init .";

class CloudAnalyticsMgrTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        AnalyticsSdk::Reset();
        CloudAnalyticsMgr::Reset();
        hostCalls = testsupport::HostCalls();
    }
    void TearDown() override {
        AnalyticsSdk::Reset();
        CloudAnalyticsMgr::Reset();
        BridgeTest::TearDown();
    }

    // The SDK's calls since the last look, as text.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> out;
        const auto& calls = AnalyticsSdk::calls();
        // The SDK's list is never cleared here; `seen` marks how far it was read. After the four
        // set-up calls `seen` is 4, so the next look starts at index 4 and returns just the new
        // event.
        for (size_t i = seen; i < calls.size(); ++i) out.push_back(calls[i].ToString());
        seen = calls.size();
        return out;
    }

    size_t seen = 0;
    testsupport::HostCalls hostCalls;
};

TEST_F(CloudAnalyticsMgrTest, EventsBeforeTheCheckAndAfterAFailedOneAreDroppedWithAWarning) {
    // The answer is held back until CompleteCheck, which leaves time to log events while the check
    // is still open.
    AnalyticsSdk::deferCheck = true;
    AnalyticsSdk::checkStatus = DependencyStatus::Missing;
    CloudAnalyticsMgr::Init();
    Frame();
    EXPECT_TRUE(AnalyticsSdk::dependencyCheckStarted());

    testsupport::LogCapture log;
    CloudAnalyticsMgr::LogEvent("e", R"({"a":"1"})");
    CloudAnalyticsMgr::EventLevelUp(3, "x");
    // One warning comes from LogEvent and one from EventLevelUp.
    EXPECT_EQ(log.Count(kNotInit), 2) << log.Dump();

    AnalyticsSdk::CompleteCheck();
    EXPECT_EQ(log.Count("Could not resolve"), 0) << "the answer is taken on the main thread, next frame";
    Frame();
    Frame();
    EXPECT_EQ(log.Count("Could not resolve all analytics dependencies: Missing"), 1) << log.Dump();
    EXPECT_EQ(CloudAnalyticsMgr::mDependencyStatus.load(), DependencyStatus::Missing);
    // A failed check leaves events dropped just as an open one does. The count runs on from the
    // two above, hence 3.
    CloudAnalyticsMgr::LogEvent("e", R"({"a":"1"})");
    EXPECT_EQ(log.Count(kNotInit), 3);
    EXPECT_TRUE(TakeCalls().empty()) << "the SDK was never set up and heard nothing";
    EXPECT_TRUE(hostCalls.Take().empty());
}

TEST_F(CloudAnalyticsMgrTest, AnAvailableSdkIsSetUpOnTheMainThreadAndSendsEventsFromJson) {
    // The id must be in place before the set-up frame, which passes it to SetUserId.
    quillon::iap::device_id = "dev-42";
    CloudAnalyticsMgr::Init();
    testsupport::LogCapture log;
    Frame();
    // Waiting here makes sure the answer is in before the next frame, so the set-up cannot slip to
    // a later one.
    AnalyticsSdk::WaitCheck();
    EXPECT_FALSE(CloudAnalyticsMgr::analyticsInitialized.load()) << "nothing set up on the check's thread";
    Frame();
    ASSERT_TRUE(CloudAnalyticsMgr::analyticsInitialized.load());
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                               "SetAnalyticsCollectionEnabled(enabled=1)",
                               "SetUserProperty(sign_up_method=\"Android\")",
                               "SetUserId(id=\"dev-42\")",
                               "SetSessionTimeoutDuration(ms=1800000)",
                           }));
    EXPECT_EQ(log.Count("Set user properties."), 1);
    quillon::iap::device_id = "dev-43";  // a later id is not the analytics user's

    struct Case {
        const char* name;
        const char* json;
        std::vector<std::string> sent;
        std::vector<std::string> host;
        const char* line;  // a log line the call writes, or none
    };
    // Numbers keep their written form (1.50 stays "1.50"), and nested objects are written again
    // without spaces. A repeated key keeps its first place but takes its last value, so a=1, b=2,
    // a=3 sends a=3, b=2. A text that is blank, or whose top level is not an object, sends nothing
    // and logs nothing, while malformed JSON sends nothing and logs one line.
    const Case cases[] = {
        {"e", R"({"a":"1","b":2})", {"LogEvent:e(a=\"1\", b=\"2\")"}, {}, nullptr},
        {"xAdwardy",
         R"( {"k": 1.50, "n": -0.0e1, "t": true, "z": null, "o": {"x": [1, 2.0, "s\"q"], "y": {}}} )",
         {R"(LogEvent:xAdwardy(k="1.50", n="-0.0e1", t="true", z="null", o="{"x":[1,2.0,"s\"q"],"y":{}}"))"},
         {"SNS_logAdImpressionEvent(xAdwardy)"},
         nullptr},
        {"dup", R"({"a":1,"b":2,"a":3})", {"LogEvent:dup(a=\"3\", b=\"2\")"}, {}, nullptr},
        {"empty", "{}", {"LogEvent:empty()"}, {}, nullptr},
        {"Adward", "[1]", {}, {}, nullptr},
        {"e", "\"text\"", {}, {}, nullptr},
        {"e", "", {}, {}, nullptr},
        {"e", " \n", {}, {}, nullptr},
        {"e", "{", {}, {}, "Bad json str: "},
        {"e", R"({"a":1} x)", {}, {}, "Bad json str: "},
        {"e", R"([1, {"a": })", {}, {}, "Bad json str: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.json);
        // Each case needs a clean log, since the checks below count all its lines.
        log.Clear();
        CloudAnalyticsMgr::LogEvent(c.name, c.json);
        EXPECT_EQ(TakeCalls(), c.sent);
        EXPECT_EQ(hostCalls.Take(), c.host);
        if (c.line) {
            EXPECT_EQ(log.Count(c.line), 1) << log.Dump();
            EXPECT_EQ(log.lines().size(), 1u);
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.Dump();
        }
    }

    // A level-up goes two ways, to the SDK with level and character and to the host with the level
    // alone.
    CloudAnalyticsMgr::EventLevelUp(12, "x");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"LogEvent:level_up(level=12, character=\"x\")"});
    EXPECT_EQ(hostCalls.Take(), std::vector<std::string>{"SNS_logAchieveLevelEvent(12)"});
    player->StepFrames(3, 1.0f / 60);
    EXPECT_TRUE(TakeCalls().empty()) << "the SDK is set up once";
}

TEST_F(CloudAnalyticsMgrTest, TheConsentManagerAsksOnceAndTheAnswerSetsTheFlag) {
    Bridge();
    // The host's answer is set before the first frame, because the request goes out then.
    host::HostActivity::eea = "1";
    quillon::ConsentGDPRMgr::Init();
    // The second Init must not lead to a second question, which the count below checks.
    quillon::ConsentGDPRMgr::Init();
    ASSERT_NE(quillon::ConsentGDPRMgr::GetGameObject(), nullptr);
    Frame();
    Frame();
    Frame();
    int asked = 0;
    for (const host::PluginCall& c : host::HostActivity::calls()) asked += c.method == "CheckForConsent";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quillon::GameGlobal::IsEEA, 1);
    EXPECT_EQ(events, (std::vector<Event>{{"ZANTIVO_FLUSH_EEA", {}}}));
}

}  // namespace
}  // namespace platformtest
