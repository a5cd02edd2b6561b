/*
 * Turns ad requests into host calls and the host's ad answers into status changes and script
 * events. A request only sends the unit and npa; nStatus moves later, when HandleAdEvent finds the
 * answer's row and runs its handler. CheckStatus then compares nStatus with nSprite and passes a
 * difference to onStatusChanged, so no handler calls that callback itself. A loaded banner is
 * shown at once, while the other two channels wait for a Show call. Because a callback may replace
 * itself while it runs, mFuncSerial tells the poll whether to keep the old one.
 */
#include "platform/MobileAdsComponent.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "app/GameGlobal.h"
#include "bridge/ScriptFunction.h"
#include "host/HostActivity.h"
#include "host/HostMethods.h"
#include "platform/iap.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

namespace m = host::methods;

using Details = std::span<const std::string_view>;

// Per channel: the request method, the sample unit and the log line of a request.
struct ChannelRequest {
    std::string_view method;
    std::string_view sampleUnit;
    std::string_view logLine;
};

// Indexed by the AdChannel value, so the rows must stay in the order banner 0, interstitial 1,
// reward 2. The placeholders take the test flag, the unit and npa, in the order Request passes
// them.
constexpr ChannelRequest kRequests[MobileAdsComponent::kChannels] = {
    {m::kAdSdkRequestBanner, MobileAdsComponent::kSampleBanner, "ads testmode: {0}, bannerid: {1}, npa: {2}"},
    {m::kAdSdkRequestInters, MobileAdsComponent::kSampleInters, "ads testmode: {0}, intersid: {1}, npa: {2}"},
    {m::kAdSdkRequestReward, MobileAdsComponent::kSampleReward, "ads testmode: {0}, rewardid: {1}, npa: {2}"},
};

void CallHost(std::string_view method, std::vector<std::string> args = {}) {
    host::HostActivity::Call(std::string(method), std::move(args));
}

// The answer's message: for the banner and the interstitial the one detail, for the
// rewarded video everything after the event name, which the bridge split at blanks.
std::optional<std::string> Message(Details details) {
    // No detail at all gives nullopt, which the failure handlers tell apart from an empty message.
    // Blanks removed by the split are put back: the details "3" and "no fill" become "3 no fill".
    if (details.empty()) return std::nullopt;
    std::string text(details.front());
    for (const std::string_view part : details.subspan(1)) text.append(" ").append(part);
    return text;
}

// Accepts a text only when the whole of it is a decimal number that fits int32_t: "10" gives 10
// and "-5" gives -5, while "", "+5", "10x" and "2147483648" give nullopt.
std::optional<int32_t> DecimalInt(std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// Looks before it adds, so repeated calls for one object return the same component with its ids
// and status. A null object throws.
MobileAdsComponent* MobileAdsComponent::CheckArg(engine::GameObject* GO_ad) {
    if (!GO_ad) throw std::invalid_argument("CheckArg: no scene object");
    if (auto* found = GCOptimize::X_GetComponent<MobileAdsComponent>(GO_ad)) return found;
    return GO_ad->AddComponent<MobileAdsComponent>();
}

void MobileAdsComponent::Awake() {
    nStatus.fill(kNone);
    nSprite.fill(kNone);
}

void MobileAdsComponent::OnDestroy() {
    // The callback goes before the script function behind it is disposed, so it cannot be called
    // with a released function.
    onStatusChanged = nullptr;
    ClearScriptFunc();
}

void MobileAdsComponent::SetScriptFunc(ScriptFunctionPtr func) {
    // The serial moves even when the same function is stored again; a running poll then does not
    // put its own callback back.
    ++mFuncSerial;
    // The component owns what it stores: one replaced goes at once.
    if (callbackFunc && callbackFunc != func) callbackFunc->Dispose();
    callbackFunc = std::move(func);
}

void MobileAdsComponent::ClearScriptFunc() {
    ++mFuncSerial;
    // The field is emptied before Dispose runs, so code reached from there finds no function to
    // dispose a second time.
    if (ScriptFunctionPtr old = std::exchange(callbackFunc, nullptr)) old->Dispose();
}

void MobileAdsComponent::CheckStatus() {
    for (int c = 0; c < kChannels; ++c) {
        if (nSprite[c] == nStatus[c]) continue;
        // Marked as reported before the call, so a status the callback itself changes counts as a
        // new difference for a later poll. It is marked without a callback too: one installed
        // afterwards does not hear of earlier changes.
        nSprite[c] = nStatus[c];
        if (!onStatusChanged) continue;
        // The callback may install another one or clear it: it runs from a local, and
        // goes back only when the script left the function as it was.
        const uint32_t serial = mFuncSerial;
        StatusIntDelegate call;
        // Swapping leaves the member empty during the call, so replacing or clearing it does not
        // destroy the function object that is running.
        call.swap(onStatusChanged);
        call(c, nSprite[c], nDone);
        // Both tests matter: clearing also leaves the member empty and shows only in the serial,
        // while the emptiness test keeps a newly assigned callback from being overwritten.
        if (mFuncSerial == serial && !onStatusChanged) onStatusChanged.swap(call);
    }
}

// Asks for one ad and leaves the status alone. With TestADS 0, rewardId "r1" and a bridge that
// answers 0, the reward channel sends "r1" and "0"; with TestADS 1 the sample unit replaces "r1".
void MobileAdsComponent::Request(AdChannel channel) {
    const auto c = static_cast<size_t>(channel);
    const int testAds = GameGlobal::TestADS;
    iap* bridge = iap::instance();
    // Only the answer 1 sets npa; no bridge, or another result such as the 0 of the default
    // do_cmd, sends 0.
    const int32_t npa = bridge && bridge->do_cmd(host::commands::kNpa, "") == 1 ? 1 : 0;
    const std::string_view configured = c == 0 ? bannerId : (c == 1 ? intersId : rewardId);
    const std::string unit(testAds != 0 ? kRequests[c].sampleUnit : configured);
    FWDebugUtil::Log(kRequests[c].logLine, testAds, unit, npa);
    CallHost(kRequests[c].method, {unit, std::to_string(npa)});
}

void MobileAdsComponent::ShowBanner() {
    if (mShowingBanner) return;
    CallHost(m::kAdSdkShowBanner);
    mShowingBanner = true;
}

void MobileAdsComponent::ShowInterstitial() { CallHost(m::kAdSdkShowInters); }

void MobileAdsComponent::ShowRewardBasedVideo() { CallHost(m::kAdSdkShowReward); }

void MobileAdsComponent::CloseBanner() { CallHost(m::kAdSdkCloseBanner); }

bool MobileAdsComponent::HandleAdEvent(AdChannel channel, std::string_view event, Details details) {
    using Handler = void (*)(MobileAdsComponent& ads, Details details);
    struct Row {
        AdChannel channel;
        std::string_view event;
        Handler handler;
    };
    // Some event names occur for both the banner and the interstitial, so a row matches on channel
    // and name together. The lambdas capture nothing and so convert to plain function pointers,
    // which lets the table be constexpr.
    static constexpr Row kRows[] = {
        {AdChannel::Banner, "onAdLoaded", [](MobileAdsComponent& a, Details) { a.HandleAdLoaded(); }},
        {AdChannel::Banner, "onAdFailedToLoad", [](MobileAdsComponent& a, Details d) { a.HandleAdFailedToLoad(Message(d)); }},
        {AdChannel::Banner, "onAdOpened", [](MobileAdsComponent& a, Details) { a.HandleAdOpened(); }},
        {AdChannel::Banner, "onAdLeftApplication", [](MobileAdsComponent& a, Details) { a.HandleAdLeftApplication(); }},
        {AdChannel::Banner, "onAdClosed",
         [](MobileAdsComponent& a, Details) {
             a.CloseBanner();
             a.HandleAdClosed();
         }},
        {AdChannel::Inters, "onAdLoaded", [](MobileAdsComponent& a, Details) { a.HandleInterstitialLoaded(); }},
        {AdChannel::Inters, "onAdFailedToLoad",
         [](MobileAdsComponent& a, Details d) { a.HandleInterstitialFailedToLoad(Message(d)); }},
        {AdChannel::Inters, "onAdOpened", [](MobileAdsComponent& a, Details) { a.HandleInterstitialOpened(); }},
        {AdChannel::Inters, "onAdLeftApplication",
         [](MobileAdsComponent& a, Details) { a.HandleInterstitialLeftApplication(); }},
        {AdChannel::Inters, "onAdClosed", [](MobileAdsComponent& a, Details) { a.HandleInterstitialClosed(); }},
        {AdChannel::Reward, "onRewardedVideoAdLoaded",
         [](MobileAdsComponent& a, Details) { a.HandleRewardBasedVideoLoaded(); }},
        {AdChannel::Reward, "onRewardedVideoAdFailedToLoad",
         [](MobileAdsComponent& a, Details d) { a.HandleRewardBasedVideoFailedToLoad(Message(d)); }},
        {AdChannel::Reward, "onRewardedVideoAdOpened",
         [](MobileAdsComponent& a, Details) { a.HandleRewardBasedVideoOpened(); }},
        {AdChannel::Reward, "onRewardedVideoStarted",
         [](MobileAdsComponent& a, Details) { a.HandleRewardBasedVideoStarted(); }},
        {AdChannel::Reward, "onRewardedVideoCompleted",
         [](MobileAdsComponent& a, Details) { a.HandleRewardBasedVideoCompleted(); }},
        {AdChannel::Reward, "onRewarded",
         [](MobileAdsComponent& a, Details d) {
             // For "onRewarded coins 10" the details are "coins" and "10". A single detail is
             // taken as the type and the amount stays absent, so no reward is recorded.
             const std::string_view type = d.empty() ? std::string_view() : d[0];
             a.HandleRewardBasedVideoRewarded(type, d.size() > 1 ? std::optional(d[1]) : std::nullopt);
         }},
        {AdChannel::Reward, "onRewardedVideoAdLeftApplication",
         [](MobileAdsComponent& a, Details) { a.HandleRewardBasedVideoLeftApplication(); }},
        {AdChannel::Reward, "onRewardedVideoAdClosed",
         [](MobileAdsComponent& a, Details) { a.HandleRewardBasedVideoClosed(); }},
    };
    for (const Row& row : kRows) {
        if (row.channel == channel && row.event == event) {
            row.handler(*this, details);
            return true;
        }
    }
    return false;
}

// ---- Banner -------------------------------------------------------------------------------

void MobileAdsComponent::HandleAdLoaded() {
    FWDebugUtil::Log("HandleAdLoaded event received");
    nStatus[0] = kLoaded;
    ShowBanner();
}

void MobileAdsComponent::HandleAdFailedToLoad(std::optional<std::string_view> msg) {
    FWDebugUtil::Log("HandleFailedToReceiveAd event received with message: {0}", msg.value_or(""));
    if (!msg) return;
    // Without this reset the next loaded banner would not be shown, since ShowBanner returns early
    // while the flag is set.
    mShowingBanner = false;
    nStatus[0] = kNone;
}

void MobileAdsComponent::HandleAdOpened() { FWDebugUtil::Log("HandleAdOpened event received"); }

void MobileAdsComponent::HandleAdLeftApplication() {
    FWDebugUtil::Log("HandleAdLeftApplication event received");
    OrlUI2DParent::CallOnEvent("ADS_BANNER_ADCLICK");
}

void MobileAdsComponent::HandleAdClosed() {
    FWDebugUtil::Log("HandleAdClosed event received");
    mShowingBanner = false;
    nStatus[0] = kNone;
}

// ---- Interstitial -------------------------------------------------------------------------

void MobileAdsComponent::HandleInterstitialLoaded() {
    FWDebugUtil::Log("HandleInterstitialLoaded event received");
    nStatus[1] = kLoaded;
}

void MobileAdsComponent::HandleInterstitialFailedToLoad(std::optional<std::string_view> msg) {
    FWDebugUtil::Log("HandleInterstitialFailedToLoad event received with message: {0}", msg.value_or(""));
    if (msg) nStatus[1] = kNone;
}

void MobileAdsComponent::HandleInterstitialOpened() { FWDebugUtil::Log("HandleInterstitialOpened event received"); }

void MobileAdsComponent::HandleInterstitialLeftApplication() {
    FWDebugUtil::Log("HandleInterstitialLeftApplication event received");
    OrlUI2DParent::CallOnEvent("ADS_INTERS_ADCLICK");
}

void MobileAdsComponent::HandleInterstitialClosed() {
    FWDebugUtil::Log("HandleInterstitialClosed event received");
    // The status is still 2 while the scripts handle the close.
    OrlUI2DParent::CallOnEvent("SCENE_VIDEOMUSIC_VERBOSE");
    OrlUI2DParent::CallOnEvent("ADS_INTERS_CLOSED");
    nStatus[1] = kNone;
}

// ---- Rewarded video -----------------------------------------------------------------------

void MobileAdsComponent::HandleRewardBasedVideoLoaded() {
    FWDebugUtil::Log("HandleRewardBasedVideoLoaded event received");
    nStatus[2] = kLoaded;
}

void MobileAdsComponent::HandleRewardBasedVideoFailedToLoad(std::optional<std::string_view> msg) {
    FWDebugUtil::Log("HandleRewardBasedVideoFailedToLoad event received with message: {0}", msg.value_or(""));
    if (msg) nStatus[2] = kNone;
}

void MobileAdsComponent::HandleRewardBasedVideoOpened() {
    FWDebugUtil::Log("HandleRewardBasedVideoOpened event received");
}

void MobileAdsComponent::HandleRewardBasedVideoStarted() {
    FWDebugUtil::Log("HandleRewardBasedVideoStarted event received");
}

void MobileAdsComponent::HandleRewardBasedVideoCompleted() {
    FWDebugUtil::Log("HandleRewardBasedVideoCompleted event received");
}

void MobileAdsComponent::HandleRewardBasedVideoRewarded(std::string_view type, std::optional<std::string_view> amount) {
    FWDebugUtil::Log("HandleRewardBasedVideoRewarded event received for {0} {1}", type, amount.value_or(""));
    if (!amount) return;
    // Stored here, the amount is read later by the close handler, which raises ADS_REWARD_GET for
    // a value above 0, and is passed to the status callback. An unreadable amount changes nothing.
    if (const std::optional<int32_t> value = DecimalInt(*amount)) nDone = *value;
}

void MobileAdsComponent::HandleRewardBasedVideoLeftApplication() {
    FWDebugUtil::Log("HandleRewardBasedVideoLeftApplication event received");
    OrlUI2DParent::CallOnEvent("ADS_REWARD_ADCLICK");
}

void MobileAdsComponent::HandleRewardBasedVideoClosed() {
    FWDebugUtil::Log("HandleRewardBasedVideoClosed event received");
    OrlUI2DParent::CallOnEvent("SCENE_VIDEOMUSIC_VERBOSE");
    if (nDone > 0) OrlUI2DParent::CallOnEvent("ADS_REWARD_GET");
}

}  // namespace quillon
