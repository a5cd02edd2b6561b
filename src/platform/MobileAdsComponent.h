// The ads component that scripts add to the ads holder's object (never a template, so the
// component factory does not know it). It asks the host activity for banners,
// interstitials and rewarded videos and to show or close them; the host's ad answers
// reach it through the plugin bridge and update one status per channel (2 loaded, 0
// failed or closed) and raise click, close and reward events on the event bus. Every
// frame it reports each channel whose status differs from the one last reported, once,
// with its latest value, to the status callback the scripts installed.
//
// It owns the script function behind the callback: storing another releases the old one,
// and destroying the component releases it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "script/runtime/TypeOf.h"

namespace quillon {

enum class AdChannel : int { Banner = 0, Inters = 1, Reward = 2 };

class MobileAdsComponent : public engine::Behaviour {
    ENGINE_TYPE(MobileAdsComponent, engine::Behaviour, "")
public:
    static constexpr int kChannels = 3;
    static constexpr int32_t kLoaded = 2;
    static constexpr int32_t kNone = 0;
    // The ad provider's published sample units, used while GameGlobal::TestADS is not 0,
    // and its sample application id. Constants, not secrets.
    static constexpr std::string_view kSampleBanner = "sample-ad-unit/banner";
    static constexpr std::string_view kSampleInters = "sample-ad-unit/interstitial";
    static constexpr std::string_view kSampleReward = "sample-ad-unit/rewarded";
    static constexpr std::string_view kSampleAppId = "sample-ad-app";

    // (channel, status, reward amount).
    using StatusIntDelegate = std::function<void(int32_t id, int32_t nStatus, int32_t nDone)>;

    MobileAdsComponent() = default;

    // The component of `GO_ad`, added when it has none.
    static MobileAdsComponent* CheckArg(engine::GameObject* GO_ad);

    int32_t ads_static = 1;
    StatusIntDelegate onStatusChanged;
    ScriptFunctionPtr callbackFunc;  // may be null
    std::array<int32_t, kChannels> nStatus{};
    std::array<int32_t, kChannels> nSprite{};  // the status last reported
    int32_t nDone = 0;
    bool mShowingBanner = false;
    std::string appId;
    std::string bannerId;
    std::string intersId;
    std::string rewardId;

    // Stores `func`, releasing a different one stored before.
    void SetScriptFunc(ScriptFunctionPtr func);
    void ClearScriptFunc();

    void RequestBanner() { Request(AdChannel::Banner); }
    void RequestInterstitial() { Request(AdChannel::Inters); }
    void RequestRewardBasedVideo() { Request(AdChannel::Reward); }
    // Asks the host only while no banner shows.
    void ShowBanner();
    void ShowInterstitial();
    void ShowRewardBasedVideo();
    // Leaves mShowingBanner and the status as they are: only the host's answers clear them.
    void CloseBanner();

    // Runs the handler of `event` on `channel` with the answer's detail texts (split at
    // blanks by the bridge, the last keeping its blanks); false when the channel lists no
    // such event.
    bool HandleAdEvent(AdChannel channel, std::string_view event, std::span<const std::string_view> details);

    // The status poll of one frame.
    void CheckStatus();

protected:
    void Awake() override;
    void Update() override { CheckStatus(); }
    void OnDestroy() override;

private:
    void Request(AdChannel channel);

    // Bumped whenever the script function is stored or cleared, so that a poll calling
    // the callback knows whether the script replaced it meanwhile.
    uint32_t mFuncSerial = 0;

    void HandleAdLoaded();
    // A failure answer without its message, or a reward answer without its amount, only
    // logs its line: the host sent nothing to act on.
    void HandleAdFailedToLoad(std::optional<std::string_view> msg);
    void HandleAdOpened();
    void HandleAdLeftApplication();
    void HandleAdClosed();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(std::optional<std::string_view> msg);
    void HandleInterstitialOpened();
    void HandleInterstitialLeftApplication();
    void HandleInterstitialClosed();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(std::optional<std::string_view> msg);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoCompleted();
    void HandleRewardBasedVideoRewarded(std::string_view type, std::optional<std::string_view> amount);
    void HandleRewardBasedVideoLeftApplication();
    void HandleRewardBasedVideoClosed();
};

}  // namespace quillon
