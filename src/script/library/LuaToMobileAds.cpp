/*
 * Carries ad calls from scripts to the ads component on the holder object. Holder raises the
 * script error when there is no holder; GetOrAdd builds on it for the two setup functions, while
 * Get and WithComponent serve the calls that must not add a component. Status changes travel the
 * other way, from onStatusChanged on the component into the installed script function.
 */
#include "script/library/LuaToMobileAds.h"

#include <string>

#include "app/FWDebugUtil.h"
#include "bridge/ScriptFunction.h"
#include "host/HostActivity.h"
#include "host/HostMethods.h"
#include "platform/MobileAdsComponent.h"
#include "platform/MobileAdsMgr.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

// What the host's ads service takes beside the application id.
constexpr int kAdSdkInitMode = 3;

engine::GameObject* Holder() {
    engine::GameObject* holder = MobileAdsMgr::GetGameObject();
    if (!holder) LuaRgsHelper::RgsError(false, "bad mobile ads mgr instance");
    return holder;
}

MobileAdsComponent* GetOrAdd() { return MobileAdsComponent::CheckArg(Holder()); }

// The component only when the holder has one.
MobileAdsComponent* Get() {
    engine::GameObject* holder = Holder();
    return holder ? holder->GetComponent<MobileAdsComponent>() : nullptr;
}

// Runs `op` on the component when there is one. No results.
template <class Op>
int WithComponent(Op op) {
    if (MobileAdsComponent* ads = Get()) op(*ads);
    return 0;
}

}  // namespace

int LuaToMobileAds::GO_AdsInstall(lua_State* L) {
    MobileAdsComponent* ads = GetOrAdd();
    // The old callback goes before the stored function is released, so no status change can reach
    // a released one. An argument that is no function, such as nil, ends the call after these
    // steps and leaves nothing installed.
    ads->onStatusChanged = nullptr;
    ads->ClearScriptFunc();
    if (!lua_isfunction(L, 1)) return 0;
    ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(1);
    ads->SetScriptFunc(fn);
    // fn is moved from here, so SetScriptFunc has to run first. The lambda below captures call by
    // value, which keeps the delegate usable after this function returns.
    auto call = LuaRgsHelper::MakeDelegateV<int32_t, int32_t, int32_t>(std::move(fn));
    ads->onStatusChanged = [call](int32_t id, int32_t status, int32_t done) {
        // The component may outlive the script host.
        if (LuaToAddonMgr::m_L) call->Invoke(id, status, done);
    };
    return 0;
}

int LuaToMobileAds::GO_AdsReset(lua_State* L) {
    MobileAdsComponent* ads = GetOrAdd();
    ads->appId = LuaRgsHelper::Get<std::string>(1);
    ads->bannerId = LuaRgsHelper::Get<std::string>(2);
    ads->intersId = LuaRgsHelper::Get<std::string>(3);
    ads->rewardId = LuaRgsHelper::Get<std::string>(4);
    const int32_t testMode = LuaRgsHelper::Get<int32_t>(5);
    FWDebugUtil::Log("ads appID: {0}, bannerID: {1}, intersID: {2}, rewardID: {3}, testMode: {4}", ads->appId,
                     ads->bannerId, ads->intersId, ads->rewardId, testMode);
    // Any nonzero test mode, 1 or -1 alike, swaps in the sample id for the service start only;
    // ads->appId keeps what the script passed.
    const std::string appId = testMode != 0 ? std::string(MobileAdsComponent::kSampleAppId) : ads->appId;
    FWDebugUtil::Log("ads testmode: {0}, appid: {1}", testMode, appId);
    host::HostActivity::Call(std::string(host::methods::kAdSdkInit), {appId, std::to_string(kAdSdkInitMode)});
    return 0;
}

int LuaToMobileAds::GO_RequestRewardBasedVideo(lua_State* L) {
    return WithComponent([](MobileAdsComponent& ads) { ads.RequestRewardBasedVideo(); });
}

int LuaToMobileAds::GO_RequestInterstitial(lua_State* L) {
    return WithComponent([](MobileAdsComponent& ads) { ads.RequestInterstitial(); });
}

int LuaToMobileAds::GO_RequestBanner(lua_State* L) {
    return WithComponent([](MobileAdsComponent& ads) { ads.RequestBanner(); });
}

int LuaToMobileAds::GO_CloseBanner(lua_State* L) {
    return WithComponent([](MobileAdsComponent& ads) { ads.CloseBanner(); });
}

int LuaToMobileAds::GO_ShowRewardBasedVideo(lua_State* L) {
    return WithComponent([](MobileAdsComponent& ads) { ads.ShowRewardBasedVideo(); });
}

int LuaToMobileAds::GO_ShowInterstitial(lua_State* L) {
    return WithComponent([](MobileAdsComponent& ads) { ads.ShowInterstitial(); });
}

int LuaToMobileAds::GO_ShowBanner(lua_State* L) {
    return WithComponent([](MobileAdsComponent& ads) { ads.ShowBanner(); });
}

int LuaToMobileAds::GO_AdsSetStatus(lua_State* L) {
    // Called for its error alone: a missing holder is reported before a bad channel.
    Holder();
    const int32_t channel = LuaRgsHelper::Get<int32_t>(1);
    const int32_t status = LuaRgsHelper::Get<int32_t>(2);
    // Tested before the cast to size_t, where -1 would become a huge index. The test also runs
    // without a component, so channel 3 is an error either way.
    if (channel < 0 || channel >= MobileAdsComponent::kChannels) {
        LuaRgsHelper::RgsError(false, "AdsSetStatus: bad channel " + std::to_string(channel));
    }
    return WithComponent([&](MobileAdsComponent& ads) { ads.nStatus[static_cast<size_t>(channel)] = status; });
}

int LuaToMobileAds::GO_AdsClearReward(lua_State* L) {
    return WithComponent([](MobileAdsComponent& ads) { ads.nDone = 0; });
}

int LuaToMobileAds::GO_AdsGetInstance(lua_State* L) {
    // Asks the manager directly instead of Holder, so a missing holder yields nil rather than an
    // error.
    return LuaRgsHelper::Put<engine::GameObject*>(MobileAdsMgr::GetGameObject());
}

int LuaToMobileAds::GO_AdsStatic(lua_State* L) {
    const MobileAdsComponent* ads = Get();
    // The 1 covers only a missing component; a missing holder has already raised its error in Get.
    return LuaRgsHelper::Put<int32_t>(ads ? ads->ads_static : 1);
}

}  // namespace quillon
