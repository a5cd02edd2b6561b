/*
 * Runs the static AnalyticsSdk through a dependency check that ends by itself, one held until the
 * test completes it, and a series of recorded calls. The settings, the held check and the record
 * are shared by the whole process, so the fixture resets them before and after each test. A test
 * sets the status and mode first, starts the check, and then waits for it or completes it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/AnalyticsSdk.h"

namespace {

using host::AnalyticsSdk;
using host::DependencyStatus;

class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override { AnalyticsSdk::Reset(); }
    void TearDown() override { AnalyticsSdk::Reset(); }
};

// The callback writes from another thread. The variable where is not atomic, so it may be read
// only after WaitCheck.
TEST_F(AnalyticsSdkTest, TheCheckEndsOnItsOwnThreadOrWhenTheTestCompletesIt) {
    std::atomic<int> heard{-1};
    std::thread::id where;
    AnalyticsSdk::checkStatus = DependencyStatus::Missing;
    AnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        where = std::this_thread::get_id();
        heard = static_cast<int>(s);
    });
    AnalyticsSdk::WaitCheck();
    // Missing has the number 3 and Available 0, so the stored number tells which check reported
    // last.
    EXPECT_EQ(heard, 3);
    EXPECT_NE(where, std::this_thread::get_id()) << "a thread of its own";

    AnalyticsSdk::deferCheck = true;
    AnalyticsSdk::checkStatus = DependencyStatus::Available;
    AnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus s) { heard = static_cast<int>(s); });
    EXPECT_EQ(heard, 3) << "held";
    AnalyticsSdk::CompleteCheck();
    EXPECT_EQ(heard, 0);
    // No status used here is -1, so a second call of the callback would overwrite it.
    heard = -1;
    AnalyticsSdk::CompleteCheck();
    EXPECT_EQ(heard, -1) << "nothing waits any more";
    // Only the two started checks count; completing one adds nothing.
    EXPECT_EQ(AnalyticsSdk::checkCount(), 2);
}

TEST_F(AnalyticsSdkTest, StatusesHaveNamesAndCallsAreRecordedInOrderWithTheirTypes) {
    struct Case {
        DependencyStatus status;
        const char* name;
    };
    // The cast 9 has no name of its own and must fall back to "Unknown".
    for (const Case c : {Case{DependencyStatus::Available, "Available"}, Case{DependencyStatus::Missing, "Missing"},
                         Case{DependencyStatus::Other, "Other"}, Case{static_cast<DependencyStatus>(9), "Unknown"}}) {
        EXPECT_EQ(host::DependencyStatusName(c.status), c.name);
    }
    AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    AnalyticsSdk::SetUserProperty(AnalyticsSdk::kUserPropertySignUpMethod, "Android");
    AnalyticsSdk::SetUserId("id-1");
    AnalyticsSdk::SetSessionTimeoutDuration(std::chrono::minutes(30));
    // The explicit int64_t picks the integer kind, which prints without quotes, unlike the string
    // "1".
    const std::vector<host::AnalyticsParameter> parameters{{"a", std::string("1")}, {"n", int64_t{-7}}};
    AnalyticsSdk::LogEvent("e", parameters);
    std::vector<std::string> calls;
    for (const host::AnalyticsCall& c : AnalyticsSdk::calls()) calls.push_back(c.ToString());
    // Thirty minutes are recorded in milliseconds: 30 * 60 * 1000 = 1800000.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "SetAnalyticsCollectionEnabled(enabled=1)",
                         "SetUserProperty(sign_up_method=\"Android\")",
                         "SetUserId(id=\"id-1\")",
                         "SetSessionTimeoutDuration(ms=1800000)",
                         "LogEvent:e(a=\"1\", n=-7)",
                     }));
}

}  // namespace
