// The ad functions for scripts on a real script state: the holder and component rules, the
// ids and the ads service's start, the status function with its ownership and the
// frame it hears in, and the channel state the scripts adjust.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameGlobal.h"
#include "bridge/ScriptFunction.h"
#include "host/HostActivity.h"
#include "platform/MobileAdsComponent.h"
#include "platform/MobileAdsMgr.h"
#include "platform/iap.h"
#include "script/runtime/HostFixture.h"
#include "script/runtime/LuaRgsHelper.h"
#include "support/HostCalls.h"
#include "support/LogCapture.h"
#include "ui/OrlUI2DParent.h"

namespace hosttest {
namespace {

using quillon::MobileAdsComponent;
using quillon::MobileAdsMgr;
using ::testing::HasSubstr;

// The script names of the ad functions but AdsGetInstance.
const char* const kHolderFunctions[] = {
    "AdsInstall",          "AdsReset",        "AdsRequestRewardBasedVideo", "AdsRequestInterstitial",
    "AdsRequestBanner",    "AdsCloseBanner",  "AdsShowRewardBasedVideo",    "AdsShowInterstitial",
    "AdsShowBanner",       "AdsSetStatus",    "AdsClearReward",             "AdsStatic",
};

// Each test starts with no ads holder and creates one with MobileAdsMgr::Init when it needs it.
// Calls towards the platform are recorded in `hostCalls`, and Take hands over those made since it
// was last asked.
class LuaToMobileAdsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host::HostActivity::Reset();
        // The test-ads flag is static, and one test turns it on, so it is cleared here before the
        // host starts.
        quillon::GameGlobal::TestADS = 0;
        StartHost();
        // The recorder is made anew once the host has started, so the tests look at the calls made
        // from here on.
        hostCalls = testsupport::HostCalls();
    }
    void TearDown() override {
        HostTest::TearDown();
        // The bridge instance is static and one test creates it; clearing it after the host is
        // down keeps it from reaching the next test.
        quillon::iap::mInstance = nullptr;
        host::HostActivity::Reset();
    }

    // Looked up afresh on each use, because the component is added only by an install or a reset.
    // Null means that either the holder or its component is not there yet.
    MobileAdsComponent* Ads() {
        engine::GameObject* holder = MobileAdsMgr::GetGameObject();
        return holder ? holder->GetComponent<MobileAdsComponent>() : nullptr;
    }
    // Advances the player by one frame of a sixtieth of a second, during which the component polls
    // its channels.
    void Frame() { player->Step(1.0f / 60); }

    testsupport::HostCalls hostCalls;
};

TEST_F(LuaToMobileAdsTest, WithoutAHolderEveryFunctionButGetInstanceIsAnError) {
    for (const char* name : kHolderFunctions) {
        // The arguments 0 and 1 are a valid channel and status for AdsSetStatus, so the missing
        // holder is the only thing left for it to complain about.
        EXPECT_EQ(Eval(std::string("select(2, pcall(Quillon.") + name + ", 0, 1))"), "bad mobile ads mgr instance")
            << name;
    }
    EXPECT_EQ(Eval("Quillon.AdsGetInstance()"), "nil");
    EXPECT_TRUE(hostCalls.Take().empty());
}

TEST_F(LuaToMobileAdsTest, BeforeInstallOrResetTheHolderHasNoComponentAndNothingIsSent) {
    MobileAdsMgr::Init();
    quillon::LuaToAddonMgr::PushObject(MobileAdsMgr::GetGameObject());
    lua_setglobal(L, "holder");
    // select('#') counts results, so 0 means the function returned nothing at all, not even nil.
    // AdsSetStatus accepts channel 1 although there is no component to store it in, while 3 and -1
    // are refused even then: the channel range is checked first.
    ExpectCases({
        {"Quillon.AdsGetInstance() == holder", "true"},
        {"Quillon.AdsStatic()", "1"},
        {"select('#', Quillon.AdsShowBanner())", "0"},
        {"select('#', Quillon.AdsRequestBanner())", "0"},
        {"select('#', Quillon.AdsSetStatus(1, 2))", "0"},
        {"select('#', Quillon.AdsClearReward())", "0"},
        {"select(2, pcall(Quillon.AdsSetStatus, 3, 2))", "AdsSetStatus: bad channel 3"},
        {"select(2, pcall(Quillon.AdsSetStatus, -1, 2))", "AdsSetStatus: bad channel -1"},
    });
    EXPECT_EQ(Ads(), nullptr);
    EXPECT_TRUE(hostCalls.Take().empty());
}

TEST_F(LuaToMobileAdsTest, ResetStoresTheIdsAndStartsTheServiceWithTheSampleAppInTestMode) {
    MobileAdsMgr::Init();
    testsupport::LogCapture log;
    ASSERT_EQ(Run("Quillon.AdsReset('a', 'b', 'c', 'd', 1)"), "");
    // The trailing 1 asks for test mode, so the service starts with the sample app id while the
    // component goes on storing the script's own "a".
    EXPECT_EQ(hostCalls.Take(), std::vector<std::string>{"AdSdkInit(sample-ad-app,3)"});
    ASSERT_NE(Ads(), nullptr) << "added by the reset";
    EXPECT_EQ(Ads()->appId, "a");
    EXPECT_EQ(Ads()->rewardId, "d");
    EXPECT_EQ(log.Count("ads appID: a, bannerID: b, intersID: c, rewardID: d, testMode: 1"), 1) << log.Dump();
    EXPECT_EQ(log.Count("ads testmode: 1, appid: sample-ad-app"), 1);

    // With 0 the script's own id is passed on. The next reset gives only a number, which becomes
    // the text "12", and its missing last argument counts as no test mode.
    ASSERT_EQ(Run("Quillon.AdsReset('a', 'b', 'c', 'd', 0)"), "");
    ASSERT_EQ(Run("Quillon.AdsReset(12)"), "");
    EXPECT_EQ(hostCalls.Take(), (std::vector<std::string>{"AdSdkInit(a,3)", "AdSdkInit(12,3)"}));
    EXPECT_EQ(Ads()->bannerId, "") << "a missing id is no text";
    EXPECT_EQ(Eval("Quillon.AdsStatic()"), "1");

    // The second AdsShowBanner sends nothing because the banner is already showing, so two shows
    // and a close make only two host calls.
    ASSERT_EQ(Run("Quillon.AdsShowBanner() Quillon.AdsShowBanner() Quillon.AdsCloseBanner()"), "");
    ASSERT_EQ(Run("Quillon.AdsShowInterstitial() Quillon.AdsShowRewardBasedVideo()"), "");
    EXPECT_EQ(hostCalls.Take(), (std::vector<std::string>{"AdSdkShowBanner()", "AdSdkCloseBanner()", "AdSdkShowInters()",
                                                         "AdSdkShowReward()"}));
    // The global flag picks the sample units for requests by itself: the last reset was not in
    // test mode, and the ids it left out are empty.
    quillon::GameGlobal::TestADS = 1;
    ASSERT_EQ(Run("Quillon.AdsRequestBanner() Quillon.AdsRequestInterstitial() Quillon.AdsRequestRewardBasedVideo()"),
              "");
    EXPECT_EQ(hostCalls.Take(), (std::vector<std::string>{"AdSdkRequestBanner(sample-ad-unit/banner,0)",
                                                         "AdSdkRequestInters(sample-ad-unit/interstitial,0)",
                                                         "AdSdkRequestReward(sample-ad-unit/rewarded,0)"}))
        << "without a plugin bridge the flag is 0";
}

TEST_F(LuaToMobileAdsTest, TheInstalledFunctionHearsChangesTheFrameAfterAndIsOwnedByTheComponent) {
    MobileAdsMgr::Init();
    ASSERT_EQ(Run("heard = {} Quillon.AdsInstall(function(id, s, d) heard[#heard + 1] = id .. ',' .. s .. ',' .. d end)"),
              "");
    MobileAdsComponent* ads = Ads();
    ASSERT_NE(ads, nullptr) << "added by the install";
    // Holding a copy of the pointer keeps the handle readable after the component lets go of it,
    // so IsDisposed can still be asked later on.
    const quillon::ScriptFunctionPtr first = ads->callbackFunc;
    ASSERT_TRUE(first);
    // The value 7 reaches the script function as its third argument and makes it recognisable in
    // the text heard.
    ads->nDone = 7;
    // Channel 2 goes to 2 and back to 0 before the frame. The poll compares only the value it
    // finds with the one it last saw, so that round trip goes unheard and just "1,2,7" arrives.
    // Numbers given as strings are accepted too.
    ASSERT_EQ(Run("Quillon.AdsSetStatus(1, 2) Quillon.AdsSetStatus('2', '2') Quillon.AdsSetStatus(2, 0)"), "");
    EXPECT_EQ(Eval("#heard"), "0") << "heard at the next frame's poll";
    Frame();
    EXPECT_EQ(Eval("table.concat(heard, ';')"), "1,2,7");
    ASSERT_EQ(Run("Quillon.AdsClearReward()"), "");
    EXPECT_EQ(ads->nDone, 0);

    // A function that replaces itself while it is being called.
    ASSERT_EQ(Run("Quillon.AdsInstall(function(id, s) Quillon.AdsInstall(function(i) second = i end) end)"), "");
    EXPECT_TRUE(first->IsDisposed()) << "the earlier function is released";
    const quillon::ScriptFunctionPtr replacing = ads->callbackFunc;
    // The change makes the next frame call the outer function, which installs another and so
    // releases itself in the middle of its own call. The component must not go back to the old
    // function after that call returns.
    ads->nStatus[0] = 2;
    Frame();
    EXPECT_TRUE(replacing->IsDisposed());
    // Going back to 0 is a new change, which the replacement hears; it stores the channel number,
    // hence "0".
    ads->nStatus[0] = 0;
    Frame();
    EXPECT_EQ(Eval("second"), "0") << "the replacement is the one installed";

    // Storing twice without clearing releases the first.
    const quillon::ScriptFunctionPtr third = ads->callbackFunc;
    // Any Lua function will do here. It is pushed, read from the top of the stack at -1 and popped
    // again, so the stack stays balanced.
    lua_getglobal(L, "print");
    quillon::ScriptFunctionPtr fourth = quillon::LuaRgsHelper::Get<quillon::ScriptFunctionPtr>(-1);
    lua_pop(L, 1);
    ads->SetScriptFunc(fourth);
    EXPECT_TRUE(third->IsDisposed());
    // Releasing the old function before comparing it with the new one would dispose the very
    // function being stored.
    ads->SetScriptFunc(fourth);
    EXPECT_FALSE(fourth->IsDisposed()) << "storing the same one again keeps it";

    // Nil, or anything that is no function, installs nothing and releases what there was.
    ASSERT_EQ(Run("Quillon.AdsInstall(nil)"), "");
    EXPECT_TRUE(fourth->IsDisposed());
    EXPECT_FALSE(ads->onStatusChanged);
    ASSERT_EQ(Run("Quillon.AdsInstall(5)"), "");
    EXPECT_FALSE(ads->callbackFunc);
    ASSERT_EQ(Run("second = nil"), "");
    // `second` was cleared just before, so a function still attached would show by setting it
    // again when this change is polled.
    ads->nStatus[0] = 2;
    Frame();
    EXPECT_EQ(Eval("second"), "nil") << "no calls";

    // A function that fails is logged; the component goes on.
    testsupport::LogCapture log;
    ASSERT_EQ(Run("Quillon.AdsInstall(function() error('ad handler broke') end)"), "");
    const quillon::ScriptFunctionPtr failing = ads->callbackFunc;
    // Channel 1 has stood at 2 since the first part of this test, so 0 is a change and triggers
    // the failing function.
    ads->nStatus[1] = 0;
    Frame();
    EXPECT_THAT(log.Dump(), HasSubstr("ad handler broke"));
    // A frame has to pass after Destroy before the component is gone and its function released.
    engine::Object::Destroy(ads);
    Frame();
    EXPECT_TRUE(failing->IsDisposed()) << "released with the component";
}

TEST_F(LuaToMobileAdsTest, AClosedRewardedVideoRaisesTheRewardOnlyUntilTheScriptsClearIt) {
    MobileAdsMgr::Init();
    quillon::iap::Init();
    std::vector<std::string> events;
    // The observer captures the local `events` by reference, so it has to be removed before the
    // test returns.
    const int observer = quillon::OrlUI2DParent::AddObserver(
        [&](std::string_view name, std::span<const quillon::FWArg>) { events.emplace_back(name); });
    // Installing nil adds the component without any script function, which leaves the reward to be
    // seen through the observer alone.
    ASSERT_EQ(Run("Quillon.AdsInstall(nil)"), "");
    quillon::iap* bridge = quillon::iap::instance();
    bridge->CallbackFromPlugin("ads_reward onRewarded coins 10");
    bridge->CallbackFromPlugin("ads_reward onRewardedVideoAdClosed");
    ASSERT_EQ(Run("Quillon.AdsClearReward()"), "");
    bridge->CallbackFromPlugin("ads_reward onRewardedVideoAdClosed");
    quillon::OrlUI2DParent::RemoveObserver(observer);
    // ADS_REWARD_GET appears once for two closed videos: the second close follows AdsClearReward,
    // so there is no reward left to announce.
    EXPECT_EQ(events, (std::vector<std::string>{"SCENE_VIDEOMUSIC_VERBOSE", "ADS_REWARD_GET", "SCENE_VIDEOMUSIC_VERBOSE"}));
}

}  // namespace
}  // namespace hosttest
