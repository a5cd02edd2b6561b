// Arbitrary rest texts of the three ad answers ("ads_banner", "ads_inters", "ads_reward",
// picked by the first byte) through the plugin bridge to the ads component: nothing
// throws, every channel's status stays 0 or 2, the banner shows only after a banner
// answer, and the reward amount changes only on "onRewarded".
#include <array>
#include <cstdint>
#include <string>

#include "engine/Player.h"
#include "platform/MobileAdsComponent.h"
#include "platform/MobileAdsMgr.h"
#include "platform/iap.h"

namespace {

using quillon::MobileAdsComponent;

constexpr size_t kMaxInput = 4096;
constexpr std::array<const char*, 3> kTags = {"ads_banner ", "ads_inters ", "ads_reward "};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

MobileAdsComponent* Ads() {
    // Never destroyed: the scene would go after the engine's own statics at exit.
    static engine::Player* player = nullptr;
    if (!player) {
        player = new engine::Player();
        quillon::iap::Init();
        quillon::MobileAdsMgr::Init();
    }
    return MobileAdsComponent::CheckArg(quillon::MobileAdsMgr::GetGameObject());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    MobileAdsComponent* ads = Ads();
    Check(ads != nullptr);
    const size_t channel = data[0] % kTags.size();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::array<int32_t, 3> before = ads->nStatus;
    const int32_t doneBefore = ads->nDone;
    const bool showingBefore = ads->mShowingBanner;

    quillon::iap::instance()->CallbackFromPlugin(kTags[channel] + rest);

    for (size_t c = 0; c < before.size(); ++c) {
        const int32_t s = ads->nStatus[c];
        Check(s == before[c] || (c == channel && (s == 0 || s == 2)));
    }
    Check(ads->nDone == doneBefore || (channel == 2 && rest.rfind("onRewarded ", 0) == 0));
    Check(ads->mShowingBanner == showingBefore || channel == 0);
    ads->CheckStatus();
    Check(ads->nSprite == ads->nStatus);
    return 0;
}
