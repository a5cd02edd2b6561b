// The ad functions of the game library `Quillon`: they install the script function that
// hears ad status changes, set the ad unit ids and start the ads service, request, show
// and close ads and adjust the channel state of the ads component on the ads holder.
// Without a holder every function but "AdsGetInstance" raises "bad mobile ads mgr
// instance"; "AdsInstall" and "AdsReset" add the component when the holder has none, the
// others do nothing until then. Main thread only.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToMobileAds {
public:
    // "AdsInstall"(fn): clears the status function and releases the one stored; a
    // function becomes the new one, told (channel, status, reward amount).
    static int GO_AdsInstall(lua_State* L);
    // "AdsReset"(appId, bannerId, intersId, rewardId, testMode): stores the ids and starts
    // the ads service with the sample application id in test mode.
    static int GO_AdsReset(lua_State* L);
    static int GO_RequestRewardBasedVideo(lua_State* L);
    static int GO_RequestInterstitial(lua_State* L);
    static int GO_RequestBanner(lua_State* L);
    static int GO_CloseBanner(lua_State* L);
    static int GO_ShowRewardBasedVideo(lua_State* L);
    static int GO_ShowInterstitial(lua_State* L);
    static int GO_ShowBanner(lua_State* L);
    // "AdsSetStatus"(channel, status): a channel outside 0 to 2 is a script error.
    static int GO_AdsSetStatus(lua_State* L);
    static int GO_AdsClearReward(lua_State* L);
    // "AdsGetInstance"(): the holder object, or nil.
    static int GO_AdsGetInstance(lua_State* L);
    // "AdsStatic"(): the component's `ads_static`, 1 without a component.
    static int GO_AdsStatic(lua_State* L);
};

}  // namespace quillon
