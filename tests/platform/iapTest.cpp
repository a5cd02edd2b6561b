/*
 * Tests the path between the game and its native host: commands leave through the bridge object,
 * answers come back as one line of text whose first word selects the handler, and purchases end as
 * stored receipts and raised events. HostActivity plays the host; it records what it is sent and
 * queues answers, which arrive when Frame() runs. The tests then compare the raised events, the
 * receipt files and the log. The device id, consent flag, route settings and platform are static
 * state, so a test sets what it depends on before it acts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "app/GameApp.h"
#include "app/FWDebugUtil.h"
#include "engine/GameObject.h"
#include "platform/MobileAdsComponent.h"
#include "platform/MobileAdsMgr.h"
#include "platform/iap_android.h"
#include "support/LogCapture.h"
#include "tween/Tweens.h"

namespace platformtest {
namespace {

using host::HostActivity;
using quillon::FWDebugUtil;
using quillon::iap;
using quillon::qv_gameware;

// The event for a receipt that is being delivered, after a purchase or a restore; a replay by
// CheckBill arrives as IAP_RST_RESTORE instead.
constexpr const char* kBuyRst = "IAP_RST_OK";

// Returns the four characters that open the last 36 of a stored receipt; in a text of 40 they are
// at positions 4 to 7. A shorter text gives an empty marker, because the unsigned subtraction
// would wrap around and substr would throw.
std::string Marker(const std::string& stored) { return stored.size() >= 36 ? stored.substr(stored.size() - 36, 4) : ""; }

using BridgeSetUpTest = BridgeTest;

TEST_F(BridgeSetUpTest, InitMakesOneDeviceBridgeThatNamesItsReceiverAndTakesTheHostsId) {
    EXPECT_EQ(iap::device_id, "MEDDES YCI NOL");
    EXPECT_EQ(iap::instance(), nullptr);
    // The root object, as the first scene makes it.
    engine::GameObject* rootObject = engine::GameObject::Create("GameApp");
    // The object stays inactive while the component is added and gamePlay is set, so the choice is
    // already in place when the object becomes active.
    rootObject->SetActive(false);
    rootObject->AddComponent<quillon::GameApp>()->gamePlay = quillon::GameChoose::Browse;
    rootObject->SetActive(true);
    // Capturing starts before the bridge is made, because the do_init line checked below is
    // written while it starts. The host's id is set first for the same reason.
    testsupport::LogCapture log;
    HostActivity::deviceId = "pseudo-7";
    iap* bridge = Bridge();
    // The bridge exists by now, so this further call must leave it in place: instance() still
    // gives the same pointer and the root still has one child.
    iap::Init();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(iap::instance(), bridge);
    EXPECT_NE(dynamic_cast<quillon::iap_android*>(bridge), nullptr);
    // The whole list of names is compared, so a second bridge under the root would fail the test
    // as surely as a missing one.
    std::vector<std::string> children;
    for (engine::Transform* child : rootObject->transform()->children()) children.push_back(child->gameObject()->name());
    EXPECT_EQ(children, std::vector<std::string>{"iap_android"});

    ASSERT_FALSE(HostActivity::calls().empty());
    // This has to be the host's first call, since it carries the object and method names to which
    // later answers are addressed.
    EXPECT_EQ(HostActivity::calls().front().method, "init_host");
    EXPECT_EQ(HostActivity::calls().front().args, (std::vector<std::string>{"iap_android", "CallbackFromPlugin"}));
    EXPECT_EQ(iap::device_id, "pseudo-7");
    EXPECT_EQ(iap::GetDevToken(), "pseudo-7");
    EXPECT_EQ(qv_gameware::GetDeviceID(), "pseudo-7");
    EXPECT_EQ(log.Count("do_init in device: " + FWDebugUtil::Redact("pseudo-7")), 1) << log.Dump();
    EXPECT_FALSE(log.Has("pseudo-7")) << "device ids are logged redacted";
    EXPECT_FALSE(log.Has("GenTstUUID")) << "the test identity is the editor's only";

    // Answers go to the named receiver from the next frame on.
    HostActivity::Answer("head ok");
    // Nothing is logged before Frame(), which shows that an answer is queued and not handled
    // inside the call that sends it.
    EXPECT_FALSE(log.Has("head ok: ok"));
    Frame();
    EXPECT_EQ(log.Count("head ok: ok"), 1);

    // Screen adaptation asks the bridge for the banner's size.
    HostActivity::commandResults = {{"getADHeight", 50}, {"getADWidth", 320}};
    // The height comes first in the logged pair, so a height of 50 and a width of 320 read "50,
    // 320".
    quillon::OrlUI2DParent::AdaptUIPortrait(nullptr);
    EXPECT_EQ(log.Count("adaptive banner size: 50, 320"), 1) << log.Dump();
    // The player and its scene objects go before the tweens are reset. A later reset of the empty
    // pointer does nothing.
    player.reset();
    tween::Tweens::Reset();
}

TEST_F(BridgeSetUpTest, TheEditorsTestIdentityIsMadeOnceAndKeptForTheNextStart) {
    engine::Application::set_platform(engine::RuntimePlatform::LinuxEditor);
    qv_gameware::SetDeviceClock(1700000000);
    HostActivity::deviceId = "";  // no host answers in the editor
    // Computed after the clock is set, so that it holds the same time the bridge reads when it
    // makes its own id.
    const std::string expected = "PC" + std::to_string(qv_gameware::GetCurTime());
    {
        testsupport::LogCapture log;
        Bridge();
        EXPECT_EQ(iap::device_id, expected);
        EXPECT_EQ(Read(dir / "dev_id.txt"), expected);
        EXPECT_EQ(log.Count("GenTstUUID:" + FWDebugUtil::Redact(expected)), 1) << log.Dump();
        EXPECT_EQ(log.Count("in API start, device_id:" + FWDebugUtil::Redact(expected)), 1);
        EXPECT_FALSE(log.Has(expected));
    }
    // The next start reads it back, whatever the clock says then.
    engine::Object::DestroyImmediate(iap::instance()->gameObject());
    // The id is static and outlives the destroyed bridge. Without putting the initial text back,
    // the last check would pass even if the file were never read.
    iap::device_id = "MEDDES YCI NOL";
    // An id made now would carry another time, so equality with the first one proves that it came
    // from dev_id.txt.
    qv_gameware::SetDeviceClock(1800000000);
    Bridge();
    EXPECT_EQ(iap::device_id, expected);
    // The platform is a process-wide setting; left on the editor, it would change how bridges made
    // by later tests start.
    engine::Application::set_platform(engine::RuntimePlatform::Android);
}

// Used without a platform subclass, each of the three calls only logs a "null func" line and
// returns 0, and nothing reaches the host.
TEST_F(BridgeSetUpTest, TheBaseBridgeHasNoHostAndAnswersZero) {
    testsupport::LogCapture log;
    auto* base = engine::GameObject::Create("iap")->AddComponent<iap>();
    EXPECT_EQ(base->do_cmd("npa", ""), 0);
    EXPECT_EQ(base->do_init("a", "b"), 0);
    EXPECT_EQ(base->do_setcallback("a", "b"), 0);
    EXPECT_EQ(log.Count("null func: do_cmd:npa"), 1) << log.Dump();
    EXPECT_EQ(log.Count("null func: do_init"), 1);
    EXPECT_EQ(log.Count("null func: do_setcallback"), 1);
    EXPECT_TRUE(HostActivity::calls().empty());
}

TEST_F(BridgeTest, CommandsGoOutByNameWithTheirParameters) {
    iap* bridge = Bridge();
    HostActivity::storeMode = HostActivity::StoreMode::Silent;
    // Starting the bridge sends commands of its own, so only those after this count are examined.
    const size_t before = HostActivity::commands().size();
    // An alert with a delay of zero or less sends nothing, which is why the eleven calls here
    // produce nine commands.
    bridge->AlertMsg(0, "m");
    bridge->AlertMsg(-5, "m");
    bridge->AlertMsg(60, "m x");
    bridge->BuyItem("gold1");
    bridge->Restore();
    bridge->StartLogin();
    bridge->clearAllNotification();
    bridge->SwitchAccount();
    bridge->getDebug();
    bridge->ShowShop();
    bridge->ShowShop();
    const std::vector<std::string> all = HostActivity::commands();
    const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 7),
              (std::vector<std::string>{"alert|60 m x", "buy|gold1 0 0", "restore|", "login|", "cancelalert|",
                                        "switch|", "getDebug|"}));
    // The GUID differs on each run, so the two shop commands are matched by shape: lowercase hex
    // in groups of 8, 4, 4, 4 and 12, with nothing before or after.
    const std::regex guid("shop\\|[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(sent[7], guid)) << sent[7];
    EXPECT_TRUE(std::regex_match(sent[8], guid)) << sent[8];
    EXPECT_NE(sent[7], sent[8]) << "a fresh GUID each time";
}

TEST_F(BridgeTest, APurchaseIsStoredBeforeItIsRaisedAndOneNobodyAskedForWaitsUntilItIsAsked) {
    testsupport::LogCapture log;
    iap* bridge = Bridge();
    HostActivity::storeMode = HostActivity::StoreMode::Silent;
    std::vector<std::string> storedFirst;  // receipts that existed when they were raised
    // Looks for the receipt file at the very moment of the event. Checking after the frame could
    // not tell storing before raising from storing after it.
    const int watch = quillon::OrlUI2DParent::AddObserver([&](std::string_view name, std::span<const quillon::FWArg> a) {
        if (name == kBuyRst && !a.empty() && !a[0].asText().empty() && HasBill(std::string(a[0].asText()))) {
            storedFirst.emplace_back(a[0].asText());
        }
    });
    Frame();

    // Asked: stored, then raised.
    bridge->BuyItem("a");
    // After the tag come the item "a" and the receipt name "b". The event carries that name and
    // the full text behind the tag, "a b c d e".
    HostActivity::Answer("buy_rst a b c d e");
    Frame();
    EXPECT_EQ(qv_gameware::ReadBill("b", false, true), "a b c d e");
    // QRC1 marks an ordinary receipt, which CheckBill replays; QRH1 marks one that is held back,
    // which CheckBill passes over.
    EXPECT_EQ(Marker(Stored("b")), "QRC1");
    EXPECT_EQ(events, (std::vector<Event>{{kBuyRst, {"b", "a b c d e"}}}));
    EXPECT_EQ(storedFirst, std::vector<std::string>{"b"});
    EXPECT_EQ(log.Count("IAP rst:a " + FWDebugUtil::Redact("a b c d e")), 1) << log.Dump();
    EXPECT_FALSE(log.Has("b c d e")) << "purchase lines are logged redacted";

    // The scripts granted it; the same answer again is the same purchase.
    qv_gameware::DeleteBill("b");
    events.clear();
    HostActivity::Answer("buy_rst a b c d e");
    Frame();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(HasBill("b"));
    EXPECT_EQ(log.Count("IAP rst repeated, dropped: " + FWDebugUtil::Redact("b")), 1);

    // Nobody asked for "z": held back, not raised, not replayed.
    HostActivity::Answer("buy_rst z b2 c d");
    Frame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Marker(Stored("b2")), "QRH1");
    EXPECT_EQ(log.Count("IAP rst held back: z " + FWDebugUtil::Redact("z b2 c d")), 1);
    qv_gameware::CheckBill();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(HasBill("b2"));

    // Asking for "z" sends "buy", then delivers it as an ordinary receipt.
    size_t commandsAtEvent = 0;
    // Notes how many commands had gone out when the event came. If the receipt were delivered
    // before "buy" was sent, this number would be one lower than the final count.
    const int count = quillon::OrlUI2DParent::AddObserver(
        [&](std::string_view, std::span<const quillon::FWArg>) { commandsAtEvent = HostActivity::commands().size(); });
    bridge->BuyItem("z");
    quillon::OrlUI2DParent::RemoveObserver(count);
    EXPECT_EQ(HostActivity::commands().back(), "buy|z 0 0");
    EXPECT_EQ(commandsAtEvent, HostActivity::commands().size());
    EXPECT_EQ(events, (std::vector<Event>{{kBuyRst, {"b2", "z b2 c d"}}}));
    // Delivery rewrites the marker from QRH1 to QRC1, so from here on CheckBill replays the
    // receipt until it is deleted.
    EXPECT_EQ(Marker(Stored("b2")), "QRC1");
    events.clear();
    qv_gameware::CheckBill();
    EXPECT_EQ(events, (std::vector<Event>{{"IAP_RST_RESTORE", {"b2", "z b2 c d"}}}));
    qv_gameware::DeleteBill("b2");

    // A restore delivers every held-back receipt.
    events.clear();
    HostActivity::Answer("buy_rst y b3 c d");
    Frame();
    EXPECT_TRUE(events.empty());
    // The held-back receipt is raised inside this call; no frame is needed, as the host is not
    // asked for it again.
    bridge->Restore();
    EXPECT_EQ(events, (std::vector<Event>{{kBuyRst, {"b3", "y b3 c d"}}}));
    qv_gameware::DeleteBill("b3");
    // A restore opens a period in which answers count as asked for. These 61 steps of one second
    // end it; otherwise the unrequested "w" below would be delivered at once.
    player->StepFrames(61, 1.0f);  // past the restore's window

    // Short: raised with no name, nothing stored, an error line.
    events.clear();
    log.Clear();
    bridge->BuyItem("a");
    // With only two words there is no usable receipt: the event has an empty name and the raw
    // text, and no file named "b" appears.
    HostActivity::Answer("buy_rst a b");
    Frame();
    EXPECT_EQ(events, (std::vector<Event>{{kBuyRst, {"", "a b"}}}));
    EXPECT_FALSE(HasBill("b"));
    EXPECT_EQ(log.Count("IAP rst without a receipt, nothing stored: a " + FWDebugUtil::Redact("a b")), 1)
        << log.Dump();

    // No receipt folder can be made: the paid purchase is still raised; a held-back one
    // is kept for this run and delivered when asked for.
    fs::remove_all(dir / "bill");
    // A plain file with the folder's name makes creating the folder fail, which forces the path
    // where storing is impossible.
    Write(dir / "bill", "not a folder");
    events.clear();
    log.Clear();
    bridge->BuyItem("a");
    // Item "a" was asked for and "w" was not, so one failed store still leads to an event while
    // the other purchase waits in memory.
    HostActivity::Answer("buy_rst a b9 c d");
    HostActivity::Answer("buy_rst w b5 c d");
    Frame();
    EXPECT_EQ(events, (std::vector<Event>{{kBuyRst, {"b9", "a b9 c d"}}}));
    EXPECT_TRUE(log.Has("IAP rst not stored: a " + FWDebugUtil::Redact("a b9 c d"))) << log.Dump();
    EXPECT_TRUE(log.Has("IAP rst held back in memory only: w " + FWDebugUtil::Redact("w b5 c d")));
    // With the obstacle gone, the receipt kept in memory can be written when "w" is asked for, and
    // it ends up on disk marked QRC1.
    fs::remove(dir / "bill");
    events.clear();
    bridge->BuyItem("w");
    EXPECT_EQ(events, (std::vector<Event>{{kBuyRst, {"b5", "w b5 c d"}}}));
    EXPECT_EQ(Marker(Stored("b5")), "QRC1");
    qv_gameware::DeleteBill("b5");

    // What the store still owns comes back after a restore, stored and raised; 61 s
    // later an answer nobody asked for is held back again.
    HostActivity::owned = {"p r1 t1 s1", "q r2 t2 s2"};
    events.clear();
    bridge->Restore();
    Frame();
    EXPECT_EQ(events, (std::vector<Event>{{kBuyRst, {"r1", "p r1 t1 s1"}}, {kBuyRst, {"r2", "q r2 t2 s2"}}}));
    EXPECT_TRUE(HasBill("r1") && HasBill("r2"));
    player->StepFrames(61, 1.0f);
    events.clear();
    HostActivity::Answer("buy_rst p r3 t3 s3");
    // Unlike a receipt, an error is raised even though no purchase is waiting for it.
    HostActivity::Answer("buy_err x");
    Frame();
    EXPECT_EQ(events, (std::vector<Event>{{"IAP_RST_ERR", {"x"}}}));
    EXPECT_EQ(Marker(Stored("r3")), "QRH1");
    EXPECT_EQ(log.Count("IAP err:x"), 1);
    // Three names are absent for a reason: b9 could not be stored, the short answer had no name,
    // and r3 was held back and never raised.
    EXPECT_EQ(storedFirst, (std::vector<std::string>{"b", "b2", "b3", "b5", "r1", "r2"}))
        << "every receipt that could be stored existed when it was raised";
    // The observer refers to locals of this test, so it must be removed before they go out of
    // scope.
    quillon::OrlUI2DParent::RemoveObserver(watch);
}

TEST_F(BridgeTest, TheStoreStandInAnswersBuyAsConfigured) {
    iap* bridge = Bridge();
    bridge->BuyItem("gem");
    // The mode counts at the moment of the purchase. All three calls run before the first frame,
    // yet the first gets a receipt, the second an error and the third nothing.
    HostActivity::storeMode = HostActivity::StoreMode::Error;
    bridge->BuyItem("gem");
    HostActivity::storeMode = HostActivity::StoreMode::Silent;
    bridge->BuyItem("gem");
    Frame();
    EXPECT_EQ(events, (std::vector<Event>{{kBuyRst, {"order-1", "gem order-1 token-1 sig-1"}},
                                          {"IAP_RST_ERR", {"cancelled"}}}));
    Frame();
    EXPECT_EQ(events.size(), 2u) << "the silent store never answers";
}

TEST_F(BridgeTest, TheReceiverActsOnEachTagAsItsTableSays) {
    iap* bridge = Bridge();
    HostActivity::deviceId = "dev-0";
    iap::device_id = "dev-0";
    nlohmann::json route = nlohmann::json::object();
    // The link is set before the table runs, so "share_rst 1" sharing nothing is due to its value
    // and not to a missing link.
    route["share_Android"] = "https://example.test/app";
    quillon::GameAppVers::mRouteCfg = route;
    struct Case {
        const char* message;
        std::vector<std::string> lines;  // every line it logs, in order
        const char* deviceId;
    };
    const std::string kept = FWDebugUtil::Redact("dev-0");
    const std::string x = FWDebugUtil::Redact("X");
    // The rows run in order on one bridge and the id carries over: "uuid null" and a bare "uuid"
    // keep dev-0, then "uuid X" replaces it for all rows after. Tags are case-sensitive, so
    // "PROMPT" is unknown.
    const Case cases[] = {
        {"prompt x", {}, "dev-0"},
        {"lang zh-Hans", {}, "dev-0"},
        {"debug 1", {}, "dev-0"},
        {"uuid null", {"uuid rst:" + FWDebugUtil::Redact("null"), "**** final device_id:[" + kept + "]"}, "dev-0"},
        {"uuid", {"uuid rst:" + FWDebugUtil::Redact(""), "**** final device_id:[" + kept + "]"}, "dev-0"},
        {"uuid X", {"uuid rst:" + x, "**** final device_id:[" + x + "]"}, "X"},
        {"head fail", {"head fail!!!"}, "X"},
        {"head ok", {"head ok: ok"}, "X"},
        {"head", {"head ok: "}, "X"},
        {"ads_banner onAdLoaded", {"ads_banner notfoundobj"}, "X"},
        {"ads_reward onRewarded coins 10", {"ads_reward notfoundobj"}, "X"},
        {"share_rst 1", {"share_rst 1"}, "X"},
        {"xyz", {"unknown rst:xyz"}, "X"},
        {"PROMPT x", {"unknown rst:PROMPT x"}, "X"},
        {"", {"unknown rst:"}, "X"},
    };
    for (const Case& c : cases) {
        // A new capture for each row allows an exact comparison, so a tag listed with no lines
        // must really log nothing.
        testsupport::LogCapture log;
        bridge->CallbackFromPlugin(c.message);
        std::vector<std::string> lines;
        for (const auto& l : log.lines()) lines.push_back(l.text);
        EXPECT_EQ(lines, c.lines) << c.message;
        EXPECT_EQ(iap::device_id, c.deviceId) << c.message;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(host::SocialSdk::shares().empty());

    // Consent: "1" sets the flag once and for all.
    testsupport::LogCapture log;
    bridge->CallbackFromPlugin("eea 1");
    // The log shows the flag and not the message: after "eea 0" the flag is still 1, so "eea 1" is
    // logged twice while the event is raised once.
    bridge->CallbackFromPlugin("eea 0");
    EXPECT_EQ(quillon::GameGlobal::IsEEA, 1);
    EXPECT_EQ(events, (std::vector<Event>{{"ZANTIVO_FLUSH_EEA", {}}}));
    EXPECT_EQ(log.Count("eea 1"), 2);

    // Ad answers reach the ads component of the holder; an event its channel does not list is logged.
    quillon::MobileAdsMgr::Init();
    bridge->CallbackFromPlugin("ads_inters onAdLoaded");
    EXPECT_EQ(log.Count("ads_inters notfoundobj"), 1) << "a holder without the component";
    // The component is added only now, so the same kind of message first meets a holder without it
    // and then one that can take it.
    auto* ads = quillon::MobileAdsMgr::GetGameObject()->AddComponent<quillon::MobileAdsComponent>();
    bridge->CallbackFromPlugin("ads_inters bogus");
    bridge->CallbackFromPlugin("ads_reward onAdLoaded");
    bridge->CallbackFromPlugin("ads_banner");
    bridge->CallbackFromPlugin("ads_reward onRewarded coins 10");
    EXPECT_EQ(log.Count("ads_inters unknown bogus"), 1) << log.Dump();
    EXPECT_EQ(log.Count("ads_reward unknown onAdLoaded"), 1);
    EXPECT_EQ(log.Count("ads_banner unknown "), 1);
    EXPECT_EQ(ads->nDone, 10) << "the reward answer is split into its event, type and amount";

    // A share of the application link, and what the share answers.
    struct Share {
        host::SocialSdk::ShareResult result;
        const char* line;
    };
    // The flag or an error text alone makes the share fail, even when the reason is empty. Only
    // with neither is it a success, and the third string is then added to the line.
    const Share shares[] = {{{true, "", ""}, "SNS share fail: "},
                            {{false, "no network", ""}, "SNS share fail: no network"},
                            {{false, "", ""}, "SNS share ok."},
                            {{false, "", "p"}, "SNS share ok. p"}};
    for (const Share& s : shares) {
        log.Clear();
        host::SocialSdk::shareResult = s.result;
        bridge->CallbackFromPlugin("share_rst 2");
        EXPECT_EQ(log.Count(s.line), 1) << s.line << "\n" << log.Dump();
        EXPECT_EQ(log.Count("share_rst 2"), 1);
    }
    // Stops the test here on a wrong count, because the lines below index the first share.
    ASSERT_EQ(host::SocialSdk::shares().size(), 4u);
    EXPECT_EQ(host::SocialSdk::shares()[0].uri, "https://example.test/app");
    EXPECT_EQ(host::SocialSdk::shares()[0].title, "");
    EXPECT_EQ(host::SocialSdk::shares()[0].description, "");
    quillon::GameAppVers::mRouteCfg = nlohmann::json::object();
    bridge->CallbackFromPlugin("share_rst 2");
    quillon::GameAppVers::mRouteCfg = nullptr;
    bridge->CallbackFromPlugin("share_rst 2");
    EXPECT_EQ(host::SocialSdk::shares().size(), 4u) << "no link, no share";
}

}  // namespace
}  // namespace platformtest
