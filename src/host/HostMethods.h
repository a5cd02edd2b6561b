// The names the game and the host activity agree on: the host's methods, the commands
// of its generic method "cmd_host", and the receiver of its answers. The host answers
// asynchronously with one text per answer, a tag, a blank and the rest.
#pragma once

#include <string_view>

namespace host {

namespace methods {
// Receiver object name, receiver method name; answers arrive from then on.
inline constexpr std::string_view kInitHost = "init_host";
// Command name, parameter text; returns an integer (see `commands`).
inline constexpr std::string_view kCmdHost = "cmd_host";
// Texts: a device id, and the advertising id or "".
inline constexpr std::string_view kGetUniquePsuedoID = "GetUniquePsuedoID";
inline constexpr std::string_view kGetAdID = "GetAdID";
// An "eea" answer follows.
inline constexpr std::string_view kCheckForConsent = "CheckForConsent";
inline constexpr std::string_view kShowGDPR = "ShowGDPR";
inline constexpr std::string_view kLogAdImpressionEvent = "SNS_logAdImpressionEvent";
inline constexpr std::string_view kLogAchieveLevelEvent = "SNS_logAchieveLevelEvent";
// Application id, the integer 3.
inline constexpr std::string_view kAdSdkInit = "AdSdkInit";
// Unit id, flag 0 or 1 (1: non-personalised); ad answers follow.
inline constexpr std::string_view kAdSdkRequestBanner = "AdSdkRequestBanner";
inline constexpr std::string_view kAdSdkRequestInters = "AdSdkRequestInters";
inline constexpr std::string_view kAdSdkRequestReward = "AdSdkRequestReward";
inline constexpr std::string_view kAdSdkShowBanner = "AdSdkShowBanner";
inline constexpr std::string_view kAdSdkShowInters = "AdSdkShowInters";
inline constexpr std::string_view kAdSdkShowReward = "AdSdkShowReward";
inline constexpr std::string_view kAdSdkCloseBanner = "AdSdkCloseBanner";
// Image file path.
inline constexpr std::string_view kSaveIntoGallery = "save_into_gallery";
}  // namespace methods

// Commands of "cmd_host" with their parameters; the result is ignored unless noted.
namespace commands {
inline constexpr std::string_view kBuy = "buy";          // item id, " 0 0"; "buy_rst" or "buy_err" follows
inline constexpr std::string_view kRestore = "restore";  // ""; restored purchases come as "buy_rst"
inline constexpr std::string_view kNpa = "npa";          // ""; 1: non-personalised ads
inline constexpr std::string_view kIsCN = "isCN";        // ""; non-zero: device in the Chinese mainland
inline constexpr std::string_view kGetADHeight = "getADHeight";  // ""; adaptive banner height
inline constexpr std::string_view kGetADWidth = "getADWidth";    // ""; adaptive banner width
inline constexpr std::string_view kLogin = "login";
inline constexpr std::string_view kCancelAlert = "cancelalert";
inline constexpr std::string_view kSwitch = "switch";
inline constexpr std::string_view kGetDebug = "getDebug";
inline constexpr std::string_view kAlert = "alert";  // seconds in decimal, a blank, the message
inline constexpr std::string_view kShop = "shop";    // a new GUID text
}  // namespace commands

// Where the host delivers its answers: this method of the scene object of this name.
inline constexpr std::string_view kAnswerObject = "iap_android";
inline constexpr std::string_view kAnswerMethod = "CallbackFromPlugin";

}  // namespace host
