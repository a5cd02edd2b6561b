// The game library's device, clock, text and name functions, and its purchase, consent,
// analytics and social functions.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/FWDebugUtil.h"
#include "app/GameAppVers.h"
#include "app/TinyPerf.h"
#include "content/AssetBundleUri.h"
#include "content/Encrypt.h"
#include "data/MBLocalization.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "host/HostActivity.h"
#include "host/HostMethods.h"
#include "host/Intent.h"
#include "host/PathCheck.h"
#include "meta/TidyAutoNamed.h"
#include "platform/CloudAnalyticsMgr.h"
#include "platform/iap.h"
#include "platform/qv_gameware.h"
#include "script/library/LuaToGameFunc.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Text id that ShareAppUrl looks up for the chooser's title; without a localized text the id
// itself is shown.
constexpr std::string_view kShareTitleId = "text_app.SHARE-TITLE";
constexpr std::string_view kShareType = "text/plain";
constexpr std::string_view kLoginEvent = "SNS_LOGIN";
const std::vector<std::string> kLoginPermissions = {"profile", "email"};

// The gallery takes pictures only.
constexpr std::array<std::string_view, 3> kImageExtensions = {".png", ".jpg", ".jpeg"};

// Argument `i` as text: a string, or a number in its text form. Anything else is no text,
// which these functions cannot work on: the entry point's script error.
std::string_view TextArg(lua_State* L, int i, const char* function) {
    // The type is tested first because lua_tolstring gives null for a table, nil or boolean, and
    // no view can be built from that. A number is turned into a string in its stack slot, so 12
    // comes back as "12" with length 2. The view points into Lua's own string, so it holds only
    // while that value stays on the stack.
    const int type = lua_type(L, i);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) throw std::invalid_argument(std::string(function) + ": no text");
    size_t len = 0;
    const char* p = lua_tolstring(L, i, &len);
    return {p, len};
}

// The length is passed along, so zero bytes inside the text survive. Lua copies the bytes, so
// `text` need not outlive the call.
int PushText(lua_State* L, std::string_view text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    // Without this test a text shorter than the suffix would start the comparison before its first
    // character. For "a.PNG" and ".png" the comparison starts at index 1 and succeeds.
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// Judges by the name's ending alone, in any letter case; the file's content is not looked at.
bool IsImageName(std::string_view path) {
    return std::any_of(kImageExtensions.begin(), kImageExtensions.end(),
                       [&](std::string_view ext) { return EndsWithNoCase(path, ext); });
}

// The delegate is built on the first call and lives until the program ends, so the returned
// reference stays valid while a login is pending.
const host::SocialSdk::LoginDelegate& AuthHandler() {
    static const host::SocialSdk::LoginDelegate handler = &LuaToGameFunc::SNS_AuthCallback;
    return handler;
}

const host::SocialSdk::LoginStatusDelegate& LoginStatusHandler() {
    static const host::SocialSdk::LoginStatusDelegate handler = &LuaToGameFunc::SNS_LoginStatusCallback;
    return handler;
}

// Both outcomes of a login reach the scripts through this one event; an empty user id is how they
// tell a failure.
void RaiseLogin(std::string_view userId) {
    const std::array<FWArg, 1> args{FWArg(userId)};
    OrlUI2DParent::CallOnEvent(kLoginEvent, args);
}

}  // namespace

// ---- Clocks ---------------------------------------------------------------------------------

int LuaToGameFunc::GetPerfTick(lua_State* L) {
    // Ticks times the factor give the time, and floor drops the fraction. The result is pushed as
    // a double, which holds whole numbers exactly up to 2^53, about 104 days in nanoseconds.
    lua_pushnumber(L, std::floor(static_cast<double>(Zuzud::TinyPerf::GetTick()) * Zuzud::TinyPerf::cpu_factor));
    return 1;
}

int LuaToGameFunc::GetTime(lua_State* L) {
    // Seconds become milliseconds and the cast cuts the fraction: 1.2345 s gives 1234.
    return LuaRgsHelper::Put<int32_t>(static_cast<int32_t>(engine::Time::time() * 1000.0));
}

// ---- Device facts ---------------------------------------------------------------------------

int LuaToGameFunc::OpenUrl(lua_State* L) {
    const int type = lua_type(L, 1);
    // Tested here ahead of TextArg, which would throw: a wrong argument to this function ends in a
    // log line and not in a script error.
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        FWDebugUtil::LogError("openUrl parameters error");
        return 0;
    }
    qv_gameware::OpenURL(TextArg(L, 1, "OpenUrl"));
    return 0;
}

int LuaToGameFunc::GetDeviceID(lua_State* L) { return PushText(L, qv_gameware::GetDeviceID()); }

int LuaToGameFunc::IsCN(lua_State* L) {
    // Decided by the system language, not by region and not by the language GetLang pushes; any of
    // the three Chinese values counts.
    const engine::SystemLanguage language = qv_gameware::GetSystemLanguage();
    return LuaRgsHelper::Put<bool>(language == engine::SystemLanguage::Chinese ||
                                   language == engine::SystemLanguage::ChineseSimplified ||
                                   language == engine::SystemLanguage::ChineseTraditional);
}

int LuaToGameFunc::IsJP(lua_State* L) {
    return LuaRgsHelper::Put<bool>(qv_gameware::GetSystemLanguage() == engine::SystemLanguage::Japanese);
}

int LuaToGameFunc::GetLang(lua_State* L) { return PushText(L, qv_gameware::GetCurLang()); }

int LuaToGameFunc::GetIMEI(lua_State* L) { return PushText(L, qv_gameware::DeviceIMEI()); }

int LuaToGameFunc::IsIOS(lua_State* L) {
    // Lua treats the number 0 as true, so a script has to compare the result with 0 or pass it
    // through Check.
    lua_pushinteger(L, 0);
    return 1;
}

int LuaToGameFunc::iOSSaveImg2Photo(lua_State* L) {
    const std::string file = LuaRgsHelper::Get<std::string>(1);
    // RgsError raises the script error, so an empty name never reaches the path rule.
    if (file.empty()) LuaRgsHelper::RgsError(false, "bad file name ");
    // Receipts, account files and the preferences never leave the data folder this way.
    std::string path;
    // The name is passed as it stands, with no data folder put in front. ResolveScriptPath must
    // run first because it fills `path`, and the extension is then tested on that resolved path,
    // not on the script's spelling.
    if (!host::PathCheck::ResolveScriptPath(file, engine::Application::persistentDataPath(), path) ||
        !IsImageName(path)) {
        FWDebugUtil::LogError("save into gallery refused: {0}", file);
        return LuaRgsHelper::Put<bool>(false);
    }
    std::error_code ec;
    // The error_code form does not throw; a missing file or a folder simply gives false.
    if (!fs::is_regular_file(path, ec)) return LuaRgsHelper::Put<bool>(false);
    AssetBundleUri::SaveImg2Gallery(path);
    return LuaRgsHelper::Put<bool>(true);
}

// ---- Texts and names ------------------------------------------------------------------------

int LuaToGameFunc::GetPwdMD5(lua_State* L) {
    // The digest the servers expect of an account password: a legacy wire format kept as
    // it is, not a way to store passwords.
    return PushText(L, qv_gameware::Md5Sum(TextArg(L, 1, "GetPwdMD5")));
}

int LuaToGameFunc::StringCompress(lua_State* L) {
    return PushText(L, qv_gameware::StrCompress(TextArg(L, 1, "StringCompress")));
}

int LuaToGameFunc::StringUncompress(lua_State* L) {
    return PushText(L, qv_gameware::StrUncompress(TextArg(L, 1, "StringUncompress")));
}

int LuaToGameFunc::GetRandomName(lua_State* L) {
    // The flag is inverted on its way: true from the script calls Get1(false), while nil or no
    // argument calls Get1(true).
    return PushText(L, TidyAutoNamed::Get1(!LuaRgsHelper::Get<bool>(1)));
}

int LuaToGameFunc::Game_EncryptString(lua_State* L) {
    // Reused between calls, so that a warm call allocates nothing but its result string.
    static std::string source;
    static std::vector<uint8_t> data;
    // The argument is copied into the reused string, which keeps its capacity between calls.
    source.assign(TextArg(L, 1, "Game_EncryptString"));
    const uint8_t mode = Encrypt::EncryptString(source, data);
    const size_t n = data.size();
    std::vector<uint8_t>& buffer = GxEncryptStringByteBuf;
    // The result needs n + 1 bytes, the mode byte included. With 4096 bytes, n = 4095 still fits,
    // while n = 4096 replaces the buffer by one of 8192. The old content may be dropped because
    // everything pushed is written below.
    if (buffer.size() < n + 1) buffer = std::vector<uint8_t>(2 * n);
    buffer[0] = mode;
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(buffer.data() + 1, data.data(), n);
    // Only n + 1 bytes are pushed, as the rest of the buffer may still hold an earlier, longer
    // result. With n = 0 the result is the mode byte alone.
    lua_pushlstring(L, reinterpret_cast<const char*>(buffer.data()), n + 1);
    return 1;
}

// ---- Purchases, consent and analytics -------------------------------------------------------

int LuaToGameFunc::BuyItem(lua_State* L) {
    const std::string item = LuaRgsHelper::Get<std::string>(1);
    // Without a bridge the purchase is only logged; the script gets no result in either case, so
    // it cannot tell the two apart.
    if (iap* bridge = iap::instance()) {
        bridge->BuyItem(item);
    } else {
        FWDebugUtil::LogError("BuyItem: no plugin bridge");
    }
    return 0;
}

int LuaToGameFunc::Restore(lua_State* L) {
    if (iap* bridge = iap::instance()) {
        bridge->Restore();
    } else {
        FWDebugUtil::LogError("Restore: no plugin bridge");
    }
    return 0;
}

int LuaToGameFunc::DeleteBill(lua_State* L) {
    qv_gameware::DeleteBill(LuaRgsHelper::Get<std::string>(1));
    return 0;
}

int LuaToGameFunc::CheckBill(lua_State* L) {
    qv_gameware::CheckBill();
    return 0;
}

int LuaToGameFunc::OpenGDPR(lua_State* L) {
    host::HostActivity::Call(std::string(host::methods::kShowGDPR));
    return 0;
}

int LuaToGameFunc::Analytics_LogEvent(lua_State* L) {
    CloudAnalyticsMgr::LogEvent(LuaRgsHelper::Get<std::string>(1), LuaRgsHelper::Get<std::string>(2));
    return 0;
}

int LuaToGameFunc::AnalyticsEventLevelUp(lua_State* L) {
    // The level is read as a 64-bit integer, the character as text.
    CloudAnalyticsMgr::EventLevelUp(LuaRgsHelper::Get<int64_t>(1), LuaRgsHelper::Get<std::string>(2));
    return 0;
}

// ---- Social login and share -----------------------------------------------------------------

int LuaToGameFunc::SNSLogin(lua_State* L) {
    SNS_Login();
    return 0;
}

// Nothing is returned to the script here; the outcome arrives in SNS_AuthCallback, which raises
// the event.
void LuaToGameFunc::SNS_Login() { host::SocialSdk::LogInWithReadPermissions(kLoginPermissions, AuthHandler()); }

void LuaToGameFunc::SNS_AuthCallback(const host::SocialLoginResult& result) {
    // The log shows the user id redacted; the scripts get it whole.
    if (result.loggedIn) {
        FWDebugUtil::Log("SNS Login ok. {0}", FWDebugUtil::Redact(result.userId));
        RaiseLogin(result.userId);
    } else {
        FWDebugUtil::Log("SNS Login failed.");
        RaiseLogin("");
    }
    // Asked after a success and a failure alike, once the scripts have had their event. The answer
    // is only logged, so it changes nothing for them.
    host::SocialSdk::GetLoginStatus(LoginStatusHandler());
}

void LuaToGameFunc::SNS_LoginStatusCallback(const host::SocialLoginStatus& status) {
    // An error text takes precedence over the failed flag: with both set, only the error is
    // logged.
    if (!status.error.empty()) {
        FWDebugUtil::Log("SNS Login Error: {0}", status.error);
    } else if (status.failed) {
        FWDebugUtil::Log("SNS Login Failure: Access Token could not be retrieved");
    } else {
        FWDebugUtil::Log("SNS Login Success: {0}", FWDebugUtil::Redact(status.userId));
    }
}

int LuaToGameFunc::MyShare(lua_State* L) {
    ShareAppUrl();
    return 0;
}

void LuaToGameFunc::ShareAppUrl() {
    // The share text is kept per platform: a platform text of "abc" would read the entry
    // "share_abc".
    const std::string key = "share_" + AssetBundleUri::m_app_platform();
    const nlohmann::json& route = GameAppVers::mRouteCfg;
    // Checked before at() so that the error names the absent key; a configuration that is no
    // object fails the same way.
    if (!route.is_object() || !route.contains(key)) {
        throw std::runtime_error("MyShare: the route configuration has no " + key);
    }
    const nlohmann::json& value = route.at(key);
    // A string is taken raw, since dump() would put it in quotation marks; any other value is
    // shared as its JSON text.
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    const std::string title(MBLocalization::Find(kShareTitleId).value_or(kShareTitleId));
    host::Intent intent;
    intent.putExtra(host::Intent::EXTRA_TEXT, text);
    intent.setType(kShareType);
    intent.setAction(host::Intent::ACTION_SEND);
    // The intent is moved into the chooser, so it must be complete by now and not be used
    // afterwards.
    host::HostActivity::StartActivity(host::Intent::CreateChooser(std::move(intent), title));
}

void LuaToGameFunc::ShareCallback(const host::SocialShareResult& result) { iap::ShareCallback(result); }

}  // namespace quillon
