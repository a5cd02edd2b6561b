// Plugin bridge to the host activity: the one channel for purchases, login, alerts,
// consent, device ids and ad and share answers. Commands go out by name; the host's
// answers come back on the main thread, one text each, to `CallbackFromPlugin`, which
// turns them into events, stored receipts, the device id and the consent flag.
//
// Purchases are checked against what was asked: each `BuyItem` lets one answer for its
// product through, and for 60 s after `Restore` any product's. An answer nobody asked
// for (a purchase completed while the game was not running, or a late one) is kept as
// a held-back receipt, never dropped, and delivered at that product's next `BuyItem` or
// at `Restore`. A receipt name is accepted once per run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "host/SocialSdk.h"

namespace quillon {

class iap : public engine::Behaviour {
    ENGINE_TYPE(iap, engine::Behaviour, "")
public:
    // How long after a restore any product's purchase is accepted.
    static constexpr uint32_t kRestoreWindowMs = 60000;

    // The device identity of the whole system: this text until set-up asks the host.
    static inline std::string device_id = "MEDDES YCI NOL";
    static inline iap* mInstance = nullptr;
    static iap* instance() { return mInstance; }
    // Creates "iap_android" under the root object once and sets the bridge up.
    static void Init();
    static const std::string& GetDevToken() { return device_id; }
    // A new random GUID: 36 characters, lower-case hexadecimal in groups 8-4-4-4-12.
    static std::string getGUID();

    // The host's side of the bridge; the base bridge has none: each logs "null func: ..."
    // and answers 0.
    virtual int32_t do_init(std::string_view obj, std::string_view method);
    virtual int32_t do_setcallback(std::string_view obj, std::string_view method);
    virtual int32_t do_cmd(std::string_view cmd, std::string_view param);

    void DoInit();
    // One answer of the host: a tag, a blank and the rest (a tag alone has an empty rest).
    void CallbackFromPlugin(std::string_view str);
    static void ShareCallback(const host::SocialSdk::ShareResult& result);

    void BuyItem(std::string_view itemName);
    void Restore();
    void StartLogin();
    void clearAllNotification();
    // Nothing is sent for 0 seconds or fewer.
    void AlertMsg(int32_t sec, std::string_view msg);
    void SwitchAccount();
    void ShowShop();
    void getDebug();

    // A receipt name the scripts heard of in this run (by an answer, a held-back
    // delivery or the store's replay): an answer that repeats it is the same purchase.
    void NoteDelivered(std::string_view name) { mDelivered.emplace(name); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static void GenTstUUID();
    void OnPurchase(std::string_view line);
    void OnAdAnswer(std::string_view tag, std::string_view rest);
    void ShareAppLink();
    // Whether an answer for `product` was asked for; uses up one ask.
    bool TakeAsk(std::string_view product);
    void HoldBack(const std::string& name, std::string_view line, std::string_view product);
    // Delivers the held-back receipts of `product` (every one for none): each is
    // rewritten as an ordinary receipt and then raised.
    void DeliverHeld(std::optional<std::string_view> product);
    void Deliver(const std::string& name, const std::string& line);

    std::map<std::string, int, std::less<>> mAsked;
    std::set<std::string, std::less<>> mDelivered;
    struct Held {
        std::string name;
        std::string line;
    };
    // Held-back receipts that could not be written: kept for this run.
    std::vector<Held> mHeldInMemory;
    bool mRestoring = false;
    uint32_t mRestoreTick = 0;
};

}  // namespace quillon
