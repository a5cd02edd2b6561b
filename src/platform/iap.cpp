/*
 * Carries text commands to the host and sorts the text answers that come back. Init creates the
 * bridge object, Awake registers its message handler, and DoInit passes on the object's name and
 * settles the device id. Commands leave through do_cmd; answers enter CallbackFromPlugin, which
 * chooses by the first word. A purchase with a receipt reaches the scripts only when BuyItem or
 * Restore has asked for it; otherwise it is held back until the next matching ask. mDelivered
 * keeps an answer for a receipt already delivered from being delivered again.
 */
#include "platform/iap.h"

#include <openssl/rand.h>

#include <any>
#include <array>
#include <stdexcept>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "app/GameAppVers.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Messages.h"
#include "engine/Time.h"
#include "host/FileIo.h"
#include "host/HostMethods.h"
#include "platform/MobileAdsComponent.h"
#include "platform/MobileAdsMgr.h"
#include "platform/iap_android.h"
#include "platform/qv_gameware.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

constexpr std::string_view kTestIdFile = "dev_id.txt";
constexpr uint64_t kMaxTestIdBytes = 4096;

void Raise(std::string_view event, std::string_view a) {
    const std::array<FWArg, 1> args{FWArg(a)};
    OrlUI2DParent::CallOnEvent(event, args);
}

void Raise(std::string_view event, std::string_view a, std::string_view b) {
    const std::array<FWArg, 2> args{FWArg(a), FWArg(b)};
    OrlUI2DParent::CallOnEvent(event, args);
}

// What the log shows of a purchase line: its product id and the line redacted.
std::string Shown(std::string_view product, std::string_view line) {
    return std::string(product) + " " + FWDebugUtil::Redact(line);
}

std::string_view FirstField(std::string_view line) { return line.substr(0, line.find(' ')); }

}  // namespace

// ---- Set-up -----------------------------------------------------------------------------

void iap::Init() {
    if (mInstance) return;
    engine::GameObject* go = engine::GameObject::Create(std::string(host::kAnswerObject), GameApp::GetRootObject());
    mInstance = go->AddComponent<iap_android>();
    mInstance->DoInit();
}

void iap::Awake() {
    engine::Messages::Register(this, host::kAnswerMethod, [this](const std::any& data) {
        // The pointer form of any_cast gives null for data that is no std::string, so such a
        // message is ignored rather than throwing.
        if (const auto* text = std::any_cast<std::string>(&data)) CallbackFromPlugin(*text);
    });
}

void iap::OnDestroy() {
    if (mInstance == this) mInstance = nullptr;
}

void iap::DoInit() {
    if (engine::Application::isEditor()) {
        GenTstUUID();
        FWDebugUtil::Log("in API start, device_id:{0}", FWDebugUtil::Redact(device_id));
    }
    do_init(gameObject()->name(), host::kAnswerMethod);
    // A host that gives no id (as in the editor) leaves the one there is.
    if (std::string id = qv_gameware::DeviceIdForAds(); !id.empty()) device_id = std::move(id);
    FWDebugUtil::Log("do_init in device: {0}", FWDebugUtil::Redact(device_id));
}

// Takes the test id from its file. When the read fails, "PC" and the current time form a new one,
// which is written under the same file name; if that fails as well, the id still holds for this
// run.
void iap::GenTstUUID() {
    std::vector<uint8_t> bytes;
    std::string error;
    if (host::FileIo::ReadFile(qv_gameware::GetCachePath() + std::string(kTestIdFile), kMaxTestIdBytes, bytes, error)) {
        device_id = qv_gameware::BytesToStr(bytes);
    } else {
        FWDebugUtil::Exception(std::runtime_error(error));
        device_id = "PC" + std::to_string(qv_gameware::GetCurTime());
        try {
            qv_gameware::WriteFile(kTestIdFile, device_id, false, false);
        } catch (const std::exception& e) {
            FWDebugUtil::Exception(e);
        }
    }
    FWDebugUtil::Log("GenTstUUID:{0}", FWDebugUtil::Redact(device_id));
}

// Sixteen random bytes become 32 hex digits, with hyphens before bytes 4, 6, 8 and 10: groups of
// 8, 4, 4, 4 and 12, 36 characters in all. A failing generator throws, so no id is built from
// unfilled bytes.
std::string iap::getGUID() {
    std::array<uint8_t, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw std::runtime_error("getGUID: no random bytes");
    // The masks keep the random low bits: 0xA7 becomes 0x47 here, and 0xFF becomes 0xBF in byte 8.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // the standard variant
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kDigits[b[i] >> 4];
        out += kDigits[b[i] & 0x0F];
    }
    return out;
}

int32_t iap::do_init(std::string_view obj, std::string_view method) {
    FWDebugUtil::Log("null func: do_init");
    return 0;
}

int32_t iap::do_setcallback(std::string_view obj, std::string_view method) {
    FWDebugUtil::Log("null func: do_setcallback");
    return 0;
}

int32_t iap::do_cmd(std::string_view cmd, std::string_view param) {
    FWDebugUtil::Log("null func: do_cmd:{0}", cmd);
    return 0;
}

// ---- Commands ---------------------------------------------------------------------------

void iap::BuyItem(std::string_view itemName) {
    do_cmd(host::commands::kBuy, std::string(itemName) + " 0 0");
    // Asks are counted per product: two purchases of one product let two of its answers through.
    ++mAsked[std::string(itemName)];
    // Receipts held back for this product go out now and do not use up the ask just counted, which
    // stays open for the new purchase's own answer.
    DeliverHeld(itemName);
}

void iap::Restore() {
    do_cmd(host::commands::kRestore, "");
    // From here on TakeAsk also accepts products nobody asked for by name, until kRestoreWindowMs
    // has passed. Receipts held back earlier need no window and are delivered below.
    mRestoring = true;
    mRestoreTick = engine::Time::TickCount();
    DeliverHeld(std::nullopt);
}

void iap::StartLogin() { do_cmd(host::commands::kLogin, ""); }
void iap::clearAllNotification() { do_cmd(host::commands::kCancelAlert, ""); }
void iap::SwitchAccount() { do_cmd(host::commands::kSwitch, ""); }
void iap::ShowShop() { do_cmd(host::commands::kShop, getGUID()); }
void iap::getDebug() { do_cmd(host::commands::kGetDebug, ""); }

void iap::AlertMsg(int32_t sec, std::string_view msg) {
    if (sec <= 0) return;
    do_cmd(host::commands::kAlert, std::to_string(sec) + " " + std::string(msg));
}

// ---- Answers ----------------------------------------------------------------------------

void iap::CallbackFromPlugin(std::string_view str) {
    // Only the first blank splits, so the rest keeps its own: "buy_err 7 no funds" gives the tag
    // "buy_err" and the rest "7 no funds". Without a blank the whole text is the tag.
    const size_t blank = str.find(' ');
    const std::string_view tag = str.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : str.substr(blank + 1);
    if (tag == "prompt" || tag == "lang" || tag == "debug") return;
    if (tag == "buy_err") {
        FWDebugUtil::Log("IAP err:{0}", rest);
        Raise("IAP_RST_ERR", rest);
    } else if (tag == "buy_rst") {
        OnPurchase(rest);
    } else if (tag == "uuid") {
        FWDebugUtil::Log("uuid rst:{0}", FWDebugUtil::Redact(rest));
        // "null", or nothing at all, keeps the id there is.
        if (rest != "null" && !rest.empty()) device_id = std::string(rest);
        FWDebugUtil::Log("**** final device_id:[{0}]", FWDebugUtil::Redact(device_id));
    } else if (tag == "head") {
        if (rest == "fail") {
            FWDebugUtil::Log("head fail!!!");
        } else {
            FWDebugUtil::Log("head ok: {0}", rest);
        }
    } else if (tag == "eea") {
        if (rest == "1") {
            GameGlobal::IsEEA = 1;
            OrlUI2DParent::CallOnEvent("ZANTIVO_FLUSH_EEA");
        }
        FWDebugUtil::Log("eea {0}", GameGlobal::IsEEA);
    } else if (tag == "ads_banner" || tag == "ads_inters" || tag == "ads_reward") {
        OnAdAnswer(tag, rest);
    } else if (tag == "share_rst") {
        if (rest == "2") ShareAppLink();
        FWDebugUtil::Log("share_rst {0}", rest);
    } else {
        FWDebugUtil::Log("unknown rst:{0}", str);
    }
}

void iap::OnPurchase(std::string_view line) {
    const auto fields = qv_gameware::BillFields(line);
    const std::string_view product = fields.empty() ? std::string_view() : fields[0];
    FWDebugUtil::Log("IAP rst:{0}", Shown(product, line));
    if (fields.size() < 4 || !qv_gameware::IsBillName(fields[1])) {
        // Nothing can be stored without a receipt name; the scripts still hear of it.
        FWDebugUtil::LogError("IAP rst without a receipt, nothing stored: {0}", Shown(product, line));
        // The ask is used up here too, since it has had its answer; left open, it would let a
        // later unasked purchase of this product through.
        TakeAsk(product);
        Raise("IAP_RST_OK", "", line);
        return;
    }
    const std::string name(fields[1]);
    // Tested before TakeAsk, so a repeated answer does not use up the ask of a newer purchase.
    if (mDelivered.contains(name)) {
        FWDebugUtil::Log("IAP rst repeated, dropped: {0}", FWDebugUtil::Redact(name));
        return;
    }
    if (!TakeAsk(product)) {
        HoldBack(name, line, product);
        return;
    }
    Deliver(name, std::string(line));
}

// Tells whether a purchase was asked for, and uses up one ask by product if there is one. With two
// asks for "gem10", the first answer leaves 1, the second erases the entry, and a third needs an
// open restore.
bool iap::TakeAsk(std::string_view product) {
    if (const auto it = mAsked.find(product); it != mAsked.end()) {
        if (--it->second == 0) mAsked.erase(it);
        return true;
    }
    if (!mRestoring) return false;
    // The window closes lazily: the first unasked answer at or after kRestoreWindowMs clears the
    // flag. An accepted answer leaves it open, so one restore can bring several purchases.
    if (engine::Time::TickCount() - mRestoreTick < kRestoreWindowMs) return true;
    mRestoring = false;
    return false;
}

void iap::HoldBack(const std::string& name, std::string_view line, std::string_view product) {
    FWDebugUtil::Log("IAP rst held back: {0}", Shown(product, line));
    // An older copy goes first, so a repeated answer does not leave two in memory, and none
    // remains once storage has taken the receipt.
    std::erase_if(mHeldInMemory, [&](const Held& h) { return h.name == name; });
    try {
        if (!qv_gameware::HoldBill(name, line)) {
            // Stored already as an ordinary receipt, which the store's replay delivers.
            FWDebugUtil::Log("IAP rst stored already: {0}", FWDebugUtil::Redact(name));
        }
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("IAP rst held back in memory only: {0}: {1}", Shown(product, line), e.what());
        mHeldInMemory.push_back({name, std::string(line)});
    }
}

void iap::DeliverHeld(std::optional<std::string_view> product) {
    // Everything due is collected before anything is delivered, because Deliver runs script
    // handlers that may call BuyItem and so change mHeldInMemory during the walk.
    std::vector<Held> due;
    for (auto& h : qv_gameware::HeldBills(product)) due.push_back({std::move(h.name), std::move(h.line)});
    for (auto it = mHeldInMemory.begin(); it != mHeldInMemory.end();) {
        if (!product || FirstField(it->line) == *product) {
            due.push_back(std::move(*it));
            it = mHeldInMemory.erase(it);
        } else {
            ++it;
        }
    }
    for (const Held& h : due) {
        // A receipt can be due from both storage and memory, or have been delivered by a handler
        // that ran for an earlier one.
        if (!mDelivered.contains(h.name)) Deliver(h.name, h.line);
    }
}

void iap::Deliver(const std::string& name, const std::string& line) {
    try {
        qv_gameware::AddBill(line);
    } catch (const std::exception& e) {
        // Paid for: the scripts hear of it even when its receipt cannot be kept.
        FWDebugUtil::LogError("IAP rst not stored: {0}: {1}", Shown(FirstField(line), line), e.what());
    }
    // Recorded before the event is raised, so the same answer arriving while the scripts handle it
    // is dropped.
    mDelivered.insert(name);
    Raise("IAP_RST_OK", name, line);
}

void iap::OnAdAnswer(std::string_view tag, std::string_view rest) {
    // Event name, then one detail (banner, interstitial) or two (reward), the last
    // keeping its blanks.
    const size_t most = tag == "ads_reward" ? 3 : 2;
    // The loop stops one part early and the remainder goes in whole: "onRewarded coins 10" gives
    // three parts for ads_reward, and "onAdFailedToLoad no fill yet" gives two for ads_banner.
    // Even an empty answer yields one part, so front() is valid.
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < most) {
        const size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) break;
        parts.push_back(rest.substr(0, blank));
        rest.remove_prefix(blank + 1);
    }
    parts.push_back(rest);
    engine::GameObject* holder = MobileAdsMgr::GetGameObject();
    MobileAdsComponent* ads = holder ? holder->GetComponent<MobileAdsComponent>() : nullptr;
    if (!ads) {
        FWDebugUtil::Log(std::string(tag) + " notfoundobj");
        return;
    }
    const AdChannel channel =
        tag == "ads_banner" ? AdChannel::Banner : (tag == "ads_inters" ? AdChannel::Inters : AdChannel::Reward);
    if (!ads->HandleAdEvent(channel, parts.front(), std::span<const std::string_view>(parts).subspan(1))) {
        FWDebugUtil::Log(std::string(tag) + " unknown {0}", parts.front());
    }
}

void iap::ShareAppLink() {
    const nlohmann::json& route = GameAppVers::mRouteCfg;
    if (!route.is_object()) return;
    // The link is looked up by platform name; a missing or non-string entry ends the share without
    // a log line.
    const auto it = route.find("share_" + AssetBundleUri::m_app_platform());
    if (it == route.end() || !it->is_string()) return;
    host::SocialSdk::ShareLink(it->get<std::string>(), "", "", &iap::ShareCallback);
}

void iap::ShareCallback(const host::SocialSdk::ShareResult& result) {
    if (result.cancelled || !result.error.empty()) {
        FWDebugUtil::Log("SNS share fail: {0}", result.error);
    } else if (result.postId.empty()) {
        FWDebugUtil::Log("SNS share ok.");
    } else {
        FWDebugUtil::Log("SNS share ok. {0}", result.postId);
    }
}

}  // namespace quillon
