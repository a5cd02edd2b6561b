// The ads component: the host's ad answers through the plugin bridge with their log lines,
// events and channel state, banner display, the per-frame status poll and the requests
// with their units and non-personalised flag.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "app/GameGlobal.h"
#include "platform/MobileAdsComponent.h"
#include "platform/MobileAdsMgr.h"
#include "support/HostCalls.h"
#include "support/LogCapture.h"

namespace platformtest {
namespace {

using quillon::MobileAdsComponent;

// Sends ad answers through the plugin bridge as the host would, and checks what the ads component
// makes of them: a log line, host calls, bus events and its own state. `nStatus` holds one value
// per channel, in the order banner, interstitial, rewarded video, while `nDone` holds the last
// reward amount. Answers change that state at once, and the next frame's poll reports the
// difference to `onStatusChanged`. The request test covers the other direction, from the component
// to the host.
class MobileAdsComponentTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        quillon::GameGlobal::TestADS = 0;
        bridge = Bridge();
        quillon::MobileAdsMgr::Init();
        ads = MobileAdsComponent::CheckArg(quillon::MobileAdsMgr::GetGameObject());
        // Taken last, so that calls made while the bridge and the ads component start do not count
        // in a test.
        hostCalls = testsupport::HostCalls();
        // What the interstitial's status is while its close events are handled.
        statusObserver = quillon::OrlUI2DParent::AddObserver(
            [this](std::string_view name, std::span<const quillon::FWArg>) {
                // The status has to be read inside the event: once CallbackFromPlugin returns, the
                // interstitial is already back at 0.
                if (name == "ADS_INTERS_CLOSED") intersStatusAtClose = ads->nStatus[1];
            });
    }
    void TearDown() override {
        // This callback reads `ads`, so it is removed before the base class destroys the player.
        quillon::OrlUI2DParent::RemoveObserver(statusObserver);
        quillon::GameGlobal::TestADS = 0;
        BridgeTest::TearDown();
    }

    // Returns the names without their arguments and empties the list, so each step sees just its
    // own events.
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.name);
        events.clear();
        return out;
    }

    quillon::iap* bridge = nullptr;
    MobileAdsComponent* ads = nullptr;
    testsupport::HostCalls hostCalls;
    int statusObserver = 0;
    // Stays -1 if no close event was heard, which keeps that case apart from a status of 0.
    int intersStatusAtClose = -1;
};

TEST_F(MobileAdsComponentTest, AdAnswersLogTheirLineAndChangeTheChannelsAsTheirTableSays) {
    using Strings = std::vector<std::string>;
    struct Case {
        const char* answer;  // to the bridge; "" for the component's own close and show
        const char* line;    // the note the handler writes
        Strings host;        // host methods called
        Strings raised;      // events raised
        // Banner, interstitial and rewarded video, as they stand after the step.
        std::array<int, 3> status;
        // The reward amount carries over from row to row until a readable one replaces it.
        int done;
        bool showing;
    };
    // The rows form one session and their order matters, since each starts from the state the last
    // one left. The first banner load asks the host to show it, and the second does not, because a
    // banner already shows. A load failure without a message changes nothing, while one with a
    // message sets its channel to 0. Of the rewards, 10 and -3 are taken, but x, 99999999999 (too
    // big for 32 bits) and a missing amount leave the 10 in place.
    const Case cases[] = {
        {"ads_banner onAdLoaded", "HandleAdLoaded event received", {"AdSdkShowBanner()"}, {}, {2, 0, 0}, 0, true},
        {"ads_banner onAdLoaded", "HandleAdLoaded event received", {}, {}, {2, 0, 0}, 0, true},
        {"", nullptr, {"AdSdkCloseBanner()"}, {}, {2, 0, 0}, 0, true},
        {"ads_banner onAdOpened", "HandleAdOpened event received", {}, {}, {2, 0, 0}, 0, true},
        {"ads_banner onAdLeftApplication", "HandleAdLeftApplication event received", {}, {"ADS_BANNER_ADCLICK"},
         {2, 0, 0}, 0, true},
        {"ads_banner onAdFailedToLoad", "HandleFailedToReceiveAd event received with message: ", {}, {}, {2, 0, 0}, 0,
         true},
        {"ads_banner onAdClosed", "HandleAdClosed event received", {"AdSdkCloseBanner()"}, {}, {0, 0, 0}, 0, false},
        {"ads_banner onAdLoaded extra", "HandleAdLoaded event received", {"AdSdkShowBanner()"}, {}, {2, 0, 0}, 0, true},
        {"ads_banner onAdFailedToLoad no fill", "HandleFailedToReceiveAd event received with message: no fill", {}, {},
         {0, 0, 0}, 0, false},
        {"ads_inters onAdLoaded", "HandleInterstitialLoaded event received", {}, {}, {0, 2, 0}, 0, false},
        {"ads_inters onAdOpened", "HandleInterstitialOpened event received", {}, {}, {0, 2, 0}, 0, false},
        {"ads_inters onAdLeftApplication", "HandleInterstitialLeftApplication event received", {},
         {"ADS_INTERS_ADCLICK"}, {0, 2, 0}, 0, false},
        {"ads_inters onAdClosed", "HandleInterstitialClosed event received", {},
         {"SCENE_VIDEOMUSIC_VERBOSE", "ADS_INTERS_CLOSED"}, {0, 0, 0}, 0, false},
        {"ads_inters onAdLoaded", "HandleInterstitialLoaded event received", {}, {}, {0, 2, 0}, 0, false},
        {"ads_inters onAdFailedToLoad", "HandleInterstitialFailedToLoad event received with message: ", {}, {},
         {0, 2, 0}, 0, false},
        {"ads_inters onAdFailedToLoad timed out", "HandleInterstitialFailedToLoad event received with message: timed out",
         {}, {}, {0, 0, 0}, 0, false},
        {"ads_reward onRewardedVideoAdLoaded", "HandleRewardBasedVideoLoaded event received", {}, {}, {0, 0, 2}, 0, false},
        {"ads_reward onRewardedVideoAdOpened", "HandleRewardBasedVideoOpened event received", {}, {}, {0, 0, 2}, 0, false},
        {"ads_reward onRewardedVideoStarted", "HandleRewardBasedVideoStarted event received", {}, {}, {0, 0, 2}, 0, false},
        {"ads_reward onRewardedVideoCompleted", "HandleRewardBasedVideoCompleted event received", {}, {}, {0, 0, 2}, 0,
         false},
        {"ads_reward onRewarded coins 10", "HandleRewardBasedVideoRewarded event received for coins 10", {}, {},
         {0, 0, 2}, 10, false},
        {"ads_reward onRewarded coins x", "HandleRewardBasedVideoRewarded event received for coins x", {}, {}, {0, 0, 2},
         10, false},
        {"ads_reward onRewarded coins 99999999999", "HandleRewardBasedVideoRewarded event received for coins 99999999999",
         {}, {}, {0, 0, 2}, 10, false},
        {"ads_reward onRewarded coins", "HandleRewardBasedVideoRewarded event received for coins ", {}, {}, {0, 0, 2}, 10,
         false},
        {"ads_reward onRewardedVideoAdLeftApplication", "HandleRewardBasedVideoLeftApplication event received", {},
         {"ADS_REWARD_ADCLICK"}, {0, 0, 2}, 10, false},
        {"ads_reward onRewardedVideoAdClosed", "HandleRewardBasedVideoClosed event received", {},
         {"SCENE_VIDEOMUSIC_VERBOSE", "ADS_REWARD_GET"}, {0, 0, 2}, 10, false},
        {"ads_reward onRewarded coins -3", "HandleRewardBasedVideoRewarded event received for coins -3", {}, {}, {0, 0, 2},
         -3, false},
        {"ads_reward onRewardedVideoAdClosed", "HandleRewardBasedVideoClosed event received", {},
         {"SCENE_VIDEOMUSIC_VERBOSE"}, {0, 0, 2}, -3, false},
        {"ads_reward onRewardedVideoAdFailedToLoad", "HandleRewardBasedVideoFailedToLoad event received with message: ",
         {}, {}, {0, 0, 2}, -3, false},
        {"ads_reward onRewardedVideoAdFailedToLoad no fill here",
         "HandleRewardBasedVideoFailedToLoad event received with message: no fill here", {}, {}, {0, 0, 0}, -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        testsupport::LogCapture log;
        if (*c.answer) {
            bridge->CallbackFromPlugin(c.answer);
        } else {
            // Closing only asks the host. The status stays 2 and the banner still counts as
            // showing until the host answers with onAdClosed, which is why the ShowBanner that
            // follows makes no call.
            ads->CloseBanner();
            ads->ShowBanner();  // a banner still shows: nothing is asked
        }
        if (c.line) {
            // Stops the test before front() is called on an empty list.
            ASSERT_FALSE(log.lines().empty());
            // The handler's own line must come first; further lines may follow it.
            EXPECT_EQ(log.lines().front().text, c.line);
            EXPECT_EQ(log.lines().front().type, engine::LogType::Log) << "at note level";
        }
        EXPECT_EQ(hostCalls.Take(), c.host);
        // A closed reward video raises ADS_REWARD_GET when `nDone` is 10 but not when it is -3;
        // the music event comes both times.
        EXPECT_EQ(TakeEvents(), c.raised);
        EXPECT_EQ(ads->nStatus, c.status);
        EXPECT_EQ(ads->nDone, c.done);
        EXPECT_EQ(ads->mShowingBanner, c.showing);
    }
    EXPECT_EQ(intersStatusAtClose, 2) << "the close events come before the status changes";

    // Zero is the edge case: closing with no reward raises the music event alone, as with -3.
    ads->nDone = 0;  // as AdsClearReward does
    bridge->CallbackFromPlugin("ads_reward onRewardedVideoAdClosed");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"SCENE_VIDEOMUSIC_VERBOSE"});
}

TEST_F(MobileAdsComponentTest, ThePollReportsEachChangedChannelOnceAFrameWithItsLatestValue) {
    std::vector<std::array<int, 3>> heard;
    // Each report is kept as channel, status and reward amount, so {1, 2, 4} means channel 1 at
    // status 2 with `nDone` at 4.
    ads->onStatusChanged = [&](int32_t id, int32_t status, int32_t done) { heard.push_back({id, status, done}); };
    ads->nDone = 4;
    ads->nStatus[1] = 5;
    // The poll looks once a frame, so the 5 is never reported, only the 2.
    ads->nStatus[1] = 2;  // two changes in one frame
    ads->nStatus[2] = 2;
    // Back at the value the poll last saw, so channel 2 gives no report.
    ads->nStatus[2] = 0;  // a change and its reversal
    Frame();
    EXPECT_EQ(heard, (std::vector<std::array<int, 3>>{{1, 2, 4}}));
    Frame();
    EXPECT_EQ(heard.size(), 1u) << "nothing changed since";
    // All three differ from the last seen 0, 2, 0, so one frame gives three reports, in channel
    // order.
    ads->nStatus = {7, 8, 9};
    Frame();
    EXPECT_EQ(heard, (std::vector<std::array<int, 3>>{{1, 2, 4}, {0, 7, 4}, {1, 8, 4}, {2, 9, 4}}));

    ads->onStatusChanged = nullptr;
    ads->nStatus[0] = 2;
    Frame();
    // `nSprite` holds the values the poll last saw. It moves on even when nobody listens, so this
    // change is not left waiting for a later callback.
    EXPECT_EQ(ads->nSprite[0], 2) << "tracked without a callback";
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(MobileAdsComponentTest, RequestsNameTheUnitOfTheModeAndTheNonPersonalisedFlag) {
    // The three ids differ from each other and from the sample units, so a request that picks the
    // wrong one shows in the recorded call.
    ads->bannerId = "my-banner";
    ads->intersId = "my-inters";
    ads->rewardId = "my-reward";
    struct Case {
        int testAds;
        int npaAnswer;
        // A member pointer lets one loop run all three kinds of request.
        void (MobileAdsComponent::*request)();
        const char* call;
        const char* line;
    };
    // Any test mode other than 0 picks the sample units, as the rows with 1, -1 and 2 show. The
    // flag is 1 only for the answer 1: an answer of 2 is sent, and logged, as 0.
    const Case cases[] = {
        {1, 0, &MobileAdsComponent::RequestBanner, "AdSdkRequestBanner(sample-ad-unit/banner,0)",
         "ads testmode: 1, bannerid: sample-ad-unit/banner, npa: 0"},
        {0, 1, &MobileAdsComponent::RequestBanner, "AdSdkRequestBanner(my-banner,1)",
         "ads testmode: 0, bannerid: my-banner, npa: 1"},
        {0, 2, &MobileAdsComponent::RequestInterstitial, "AdSdkRequestInters(my-inters,0)",
         "ads testmode: 0, intersid: my-inters, npa: 0"},
        {-1, 1, &MobileAdsComponent::RequestInterstitial, "AdSdkRequestInters(sample-ad-unit/interstitial,1)",
         "ads testmode: -1, intersid: sample-ad-unit/interstitial, npa: 1"},
        {0, 0, &MobileAdsComponent::RequestRewardBasedVideo, "AdSdkRequestReward(my-reward,0)",
         "ads testmode: 0, rewardid: my-reward, npa: 0"},
        {2, 0, &MobileAdsComponent::RequestRewardBasedVideo, "AdSdkRequestReward(sample-ad-unit/rewarded,0)",
         "ads testmode: 2, rewardid: sample-ad-unit/rewarded, npa: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        quillon::GameGlobal::TestADS = c.testAds;
        // Set anew for each case, since every request asks the host for the flag again.
        host::HostActivity::commandResults["npa"] = c.npaAnswer;
        testsupport::LogCapture log;
        (ads->*c.request)();
        // The order counts too: the flag is asked for first, because the request carries it.
        EXPECT_EQ(hostCalls.Take(), (std::vector<std::string>{"cmd_host(npa,)", c.call}));
        EXPECT_EQ(log.Count(c.line), 1) << log.Dump();
        // Status moves with the host's answers, and none has been sent here.
        EXPECT_EQ(ads->nStatus, (std::array<int32_t, 3>{0, 0, 0})) << "a request changes no status";
    }
    // Both calls reach the host although no ad is loaded (status 0), and neither asks for the
    // flag.
    ads->ShowInterstitial();
    ads->ShowRewardBasedVideo();
    EXPECT_EQ(hostCalls.Take(), (std::vector<std::string>{"AdSdkShowInters()", "AdSdkShowReward()"}));
    // CheckArg hands back the component already on the object, so calling it again is a way to
    // look it up.
    EXPECT_EQ(MobileAdsComponent::CheckArg(ads->gameObject()), ads) << "one component per object";
}

}  // namespace
}  // namespace platformtest
