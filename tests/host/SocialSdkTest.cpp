#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/SocialSdk.h"

namespace {

using host::SocialSdk;

class SocialSdkTest : public ::testing::Test {
protected:
    void SetUp() override { SocialSdk::Reset(); }
    void TearDown() override { SocialSdk::Reset(); }

    // Both callbacks write into the fixture's vectors. The completion takes no argument, so it
    // asks the SDK for its state at that moment, which also shows that the state is settled before
    // the completion runs.
    void Init() {
        SocialSdk::Init([this] { completions.push_back(SocialSdk::IsInitialized()); },
                        [this](bool shown) { visibility.push_back(shown); });
    }

    std::vector<bool> completions;  // whether the SDK was initialised when each completion ran
    std::vector<bool> visibility;
};

TEST_F(SocialSdkTest, InitialisationEndsAsConfigured) {
    struct Case {
        const char* what;
        bool succeeds;
        bool deferred;
    };
    for (const Case c : {Case{"at once", true, false}, Case{"deferred", true, true}, Case{"failing", false, false}}) {
        SCOPED_TRACE(c.what);
        // Starting each round from a reset is what lets the count of initialisations be 1 every
        // time. The two settings come after it, and before Init, which they steer.
        SocialSdk::Reset();
        completions.clear();
        SocialSdk::initSucceeds = c.succeeds;
        SocialSdk::deferInit = c.deferred;
        Init();
        EXPECT_EQ(SocialSdk::initCount(), 1);
        if (c.deferred) {
            EXPECT_TRUE(completions.empty());
            EXPECT_FALSE(SocialSdk::IsInitialized());
            SocialSdk::CompleteInit();
        }
        EXPECT_EQ(completions, std::vector<bool>{c.succeeds});
        EXPECT_EQ(SocialSdk::IsInitialized(), c.succeeds);
        // A second call must not run the completion again, so the count stays at 1 in the deferred
        // case as well.
        SocialSdk::CompleteInit();  // nothing is waiting any more
        EXPECT_EQ(completions.size(), 1u);
    }
}

TEST_F(SocialSdkTest, HideAndShowReachTheLatestCallback) {
    // This call comes before a callback is registered and is not replayed later, so the list below
    // holds two values and not three.
    SocialSdk::SetGameShown(false);  // nobody listens yet
    Init();
    SocialSdk::SetGameShown(false);
    SocialSdk::SetGameShown(true);
    EXPECT_EQ(visibility, (std::vector<bool>{false, true}));
    SocialSdk::ActivateApp();
    EXPECT_EQ(SocialSdk::activateCount(), 1);
}

TEST_F(SocialSdkTest, ALinkShareIsRecordedAndAnswersTheSetResult) {
    std::vector<SocialSdk::ShareResult> results;
    SocialSdk::ShareLink("https://example.test", "t", "d", [&](const SocialSdk::ShareResult& r) { results.push_back(r); });
    // Set between two shares: the first has already answered with an empty post id, and the second
    // answers "post-1".
    SocialSdk::shareResult = {false, "", "post-1"};
    SocialSdk::ShareLink("https://example.test/2", "", "", [&](const SocialSdk::ShareResult& r) { results.push_back(r); });
    // A share without a callback is accepted and still recorded, which gives three shares but two
    // results.
    SocialSdk::ShareLink("x", "", "", nullptr);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].cancelled);
    EXPECT_EQ(results[0].postId, "");
    EXPECT_EQ(results[1].postId, "post-1");
    ASSERT_EQ(SocialSdk::shares().size(), 3u);
    EXPECT_EQ(SocialSdk::shares()[0].uri, "https://example.test");
    EXPECT_EQ(SocialSdk::shares()[0].title, "t");
    EXPECT_EQ(SocialSdk::shares()[0].description, "d");
}

TEST_F(SocialSdkTest, ALoginAndAStatusQueryAnswerWhatTheTestSetAtOnce) {
    std::vector<host::SocialLoginResult> logins;
    std::vector<host::SocialLoginStatus> statuses;
    SocialSdk::loginResult = {true, "u1"};
    // The second value is the failure flag, as the check on the status below shows.
    SocialSdk::loginStatus = {"", true, ""};
    SocialSdk::LogInWithReadPermissions({"profile", "email"}, [&](const host::SocialLoginResult& r) {
        logins.push_back(r);
        // The query is made from inside the login's callback, so the SDK must bear a nested call.
        // Both answers have arrived by the time the login call returns.
        SocialSdk::GetLoginStatus([&](const host::SocialLoginStatus& s) { statuses.push_back(s); });
    });
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].loggedIn);
    EXPECT_EQ(logins[0].userId, "u1");
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_TRUE(statuses[0].failed);
    EXPECT_EQ(SocialSdk::logins(), (std::vector<std::vector<std::string>>{{"profile", "email"}}));
    EXPECT_EQ(SocialSdk::loginStatusCount(), 1);
    // A reset clears the recorded logins and also puts the configured result back to not logged
    // in.
    SocialSdk::Reset();
    EXPECT_FALSE(SocialSdk::loginResult.loggedIn);
    EXPECT_TRUE(SocialSdk::logins().empty());
}

}  // namespace
