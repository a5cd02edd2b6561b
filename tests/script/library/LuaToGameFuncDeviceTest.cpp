// The game library's device, text, name, gallery, purchase, analytics, login and share
// functions on a real script state, with the host activity and SDK stand-ins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/FWDebugUtil.h"
#include "app/GameAppVers.h"
#include "app/GameGlobal.h"
#include "content/Encrypt.h"
#include "data/MBLocalization.h"
#include "data/mb_autoname_sp.h"
#include "engine/Application.h"
#include "host/AnalyticsSdk.h"
#include "host/HostActivity.h"
#include "host/SocialSdk.h"
#include "meta/TidyAutoNamed.h"
#include "platform/CloudAnalyticsMgr.h"
#include "platform/iap.h"
#include "platform/qv_gameware.h"
#include "script/library/LuaToGameFunc.h"
#include "script/runtime/HostFixture.h"
#include "support/HostCalls.h"
#include "support/LogCapture.h"
#include "ui/OrlUI2DParent.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using quillon::LuaToGameFunc;
using ::testing::HasSubstr;

class LuaToGameFuncDeviceTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host::HostActivity::Reset();
        host::SocialSdk::Reset();
        previousData = engine::Application::persistentDataPath();
        data = dir / "data";
        fs::create_directories(data);
        // The data path is switched before StartHost, so the host comes up on this folder and not
        // on the previous one, which is kept for TearDown.
        engine::Application::set_persistentDataPath(data.string());
        savedDeviceId = quillon::iap::device_id;
        quillon::TidyAutoNamed::Unload();
        StartHost();
        hostCalls = testsupport::HostCalls();
        // An event is flattened to its name and its arguments joined by bars, so a login with user
        // id u1 reads "SNS_LOGIN|u1" and one with an empty id still keeps its bar, "SNS_LOGIN|".
        observer = quillon::OrlUI2DParent::AddObserver([this](std::string_view name, std::span<const quillon::FWArg> args) {
            std::string e(name);
            for (const quillon::FWArg& a : args) e += "|" + std::string(a.asText());
            events.push_back(e);
        });
    }
    // The observer goes first because its lambda holds this fixture. The statics are reset only
    // after the base class has torn the host down.
    void TearDown() override {
        quillon::OrlUI2DParent::RemoveObserver(observer);
        HostTest::TearDown();
        quillon::iap::mInstance = nullptr;
        quillon::iap::device_id = savedDeviceId;
        quillon::TidyAutoNamed::Unload();
        quillon::mb_autoname_sp::k_autoname_local.clear();
        quillon::GameAppVers::mRouteCfg = nullptr;
        quillon::MBLocalization::Free();
        quillon::CloudAnalyticsMgr::Reset();
        host::AnalyticsSdk::Reset();
        engine::Application::set_systemLanguage(engine::SystemLanguage::English);
        engine::Application::set_persistentDataPath(previousData);
        host::HostActivity::Reset();
        host::SocialSdk::Reset();
    }

    // The name may hold folders, which are made on demand, and may climb: "../a.png" lands beside
    // the data folder. Binary mode keeps the bytes as given.
    void WriteData(const std::string& name, const std::string& bytes) {
        fs::create_directories((data / name).parent_path());
        std::ofstream(data / name, std::ios::binary) << bytes;
    }
    // The list of opened addresses is not cleared by this fixture, so a test notes its size first
    // and compares only what was added after. `before` must not exceed the present size.
    std::vector<std::string> OpenedSince(size_t before) const {
        const auto& all = engine::Application::openedURLs();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    fs::path data;
    std::string previousData;
    std::string savedDeviceId;
    testsupport::HostCalls hostCalls;
    std::vector<std::string> events;
    int observer = 0;
};

TEST_F(LuaToGameFuncDeviceTest, DeviceFactsComeFromTheBridgeTheHostAndTheSystemLanguage) {
    quillon::iap::device_id = "dev-7";
    // IsIOS answers the number 0, not false. Zero counts as true in Lua, so a script that writes
    // `if Quillon.IsIOS()` takes the branch here; it has to compare with a number.
    ExpectCases({
        {"type(Quillon.IsIOS()) .. Quillon.IsIOS()", "number0"},
        {"Quillon.IsIOS() and 'true'", "true"},
        {"Quillon.GetDeviceID()", "dev-7"},
        {"Quillon.GetIMEI()", "1-quillon-ad-0001"},
        {"Quillon.GetLang()", "en"},
        {"Quillon.IsCN()", "false"},
        {"Quillon.IsJP()", "false"},
    });
    struct Case {
        engine::SystemLanguage language;
        const char* cn;
        const char* jp;
    };
    // The language is changed under one running state, so both answers must be worked out at each
    // call and not kept from the start. All three Chinese values count as CN, and Korean is
    // neither.
    for (const Case c : {Case{engine::SystemLanguage::Chinese, "true", "false"},
                         Case{engine::SystemLanguage::ChineseSimplified, "true", "false"},
                         Case{engine::SystemLanguage::ChineseTraditional, "true", "false"},
                         Case{engine::SystemLanguage::Japanese, "false", "true"},
                         Case{engine::SystemLanguage::Korean, "false", "false"}}) {
        engine::Application::set_systemLanguage(c.language);
        EXPECT_EQ(Eval("Quillon.IsCN()"), c.cn);
        EXPECT_EQ(Eval("Quillon.IsJP()"), c.jp);
    }
    // The high-resolution clock runs with the player's stepped clock here.
    player->Step(0.5f);
    ASSERT_EQ(Run("t0 = Quillon.GetPerfTick()"), "");
    player->Step(0.25f);
    ASSERT_EQ(Run("t1 = Quillon.GetPerfTick()"), "");
    // A step of 0.25 s must move the tick by 250000000, so the unit is the nanosecond. The margin
    // of 1000 absorbs the rounding of float steps, and the floor test demands a whole number.
    EXPECT_EQ(Eval("type(t0) == 'number' and t0 == math.floor(t0) and math.abs(t1 - t0 - 250000000) < 1000"), "true")
        << Eval("t0 .. ' ' .. t1");
}

TEST_F(LuaToGameFuncDeviceTest, TextsHashCompressAndScramble) {
    // A number is hashed as its text, so 12 and '12' agree. Empty text is valid input for both
    // functions: it has a digest of its own and uncompresses to empty text.
    ExpectCases({
        {"Quillon.GetPwdMD5('abc')", "900150983cd24fb0d6963f7d28e17f72"},
        {"Quillon.GetPwdMD5('')", "d41d8cd98f00b204e9800998ecf8427e"},
        {"Quillon.GetPwdMD5(12) == Quillon.GetPwdMD5('12')", "true"},
        {"Quillon.StringUncompress('')", ""},
    });
    // Called without an argument, each function raises an error that starts from its own name.
    // pcall gives false and then the message, and select(2, ...) picks the message.
    for (const char* fn : {"GetPwdMD5", "StringCompress", "StringUncompress", "Game_EncryptString"}) {
        EXPECT_THAT(Eval(std::string("select(2, pcall(Quillon.") + fn + "))"), HasSubstr(std::string(fn) + ": no text"));
    }
    EXPECT_THAT(Eval("select(2, pcall(Quillon.StringUncompress, '!!not base64'))"), HasSubstr("not Base64"));

    // The round trip covers empty, plain, multi-byte and long text. The fixed seed 7 makes the
    // 102400 letters the same on every run, so a failure can be repeated.
    ASSERT_EQ(Run(R"(
        local seed, letters = 7, {}
        for i = 1, 100 * 1024 do
            seed = (seed * 1103515245 + 12345) % 2147483648
            letters[i] = string.char(97 + seed % 26)
        end
        texts = {'', 'plain ASCII text', '€ and 中文', table.concat(letters)}
        same = ''
        for i, t in ipairs(texts) do
            same = same .. tostring(Quillon.StringUncompress(Quillon.StringCompress(t)) == t) .. ' '
        end
    )"),
              "");
    EXPECT_EQ(Eval("same"), "true true true true ");

    // The buffer is static and may have been grown by an earlier run, so it is put back to its
    // starting size before the sizes are checked. The result is one byte longer than the text: ''
    // gives a single zero byte, the three bytes of '€' give 4, and 4095 letters give 4096, which
    // just fits.
    LuaToGameFunc::GxEncryptStringByteBuf.assign(LuaToGameFunc::kEncryptBufferBytes, 0);
    ExpectCases({
        {"#Quillon.Game_EncryptString('')", "1"},
        {"string.byte(Quillon.Game_EncryptString(''))", "0"},
        {"#Quillon.Game_EncryptString('€')", "4"},
        {"#Quillon.Game_EncryptString(string.rep('x', 4095))", "4096"},
    });
    EXPECT_EQ(LuaToGameFunc::GxEncryptStringByteBuf.size(), 4096u) << "a result that fits keeps the buffer";
    // 5001 bytes no longer fit into 4096, so the buffer grows to 10000, twice the length of the
    // text.
    EXPECT_EQ(Eval("#Quillon.Game_EncryptString(string.rep('x', 5000))"), "5001");
    EXPECT_EQ(LuaToGameFunc::GxEncryptStringByteBuf.size(), 10000u);
    // The result's length follows the text and not the buffer: five letters give 6 bytes although
    // 10000 are held, so nothing left over from the longer text comes along.
    EXPECT_EQ(Eval("#Quillon.Game_EncryptString('short')"), "6");
    EXPECT_EQ(LuaToGameFunc::GxEncryptStringByteBuf.size(), 10000u) << "it never shrinks";

    // The scrambled text reads back as a data file's bytes do.
    ASSERT_EQ(Run("scrambled = Quillon.Game_EncryptString('hello, 世界')"), "");
    lua_getglobal(L, "scrambled");
    size_t len = 0;
    // The length is asked for because scrambled bytes may include zeros, which would cut a plain C
    // string short. They are copied before the pop, since Lua guarantees the pointer only while
    // the string is alive.
    const char* p = lua_tolstring(L, -1, &len);
    std::vector<uint8_t> bytes(p, p + len);
    lua_pop(L, 1);
    std::string back;
    quillon::Encrypt::DecryptString(bytes, back);
    EXPECT_EQ(back, "hello, 世界");
}

TEST_F(LuaToGameFuncDeviceTest, UrlsOpenUnderTheUrlRule) {
    struct Case {
        const char* arg;
        std::vector<std::string> opened;
        const char* line;
    };
    const Case cases[] = {
        {"'example.test/x'", {"http://example.test/x"}, nullptr},
        {"'HTTPS://a'", {"HTTPS://a"}, nullptr},
        {"'market://details?id=q'", {"market://details?id=q"}, nullptr},
        {"12", {"http://12"}, nullptr},
        {"'file:///x'", {}, "openUrl refused: file"},
        {"{}", {}, "openUrl parameters error"},
        {"nil", {}, "openUrl parameters error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        testsupport::LogCapture log;
        const size_t before = engine::Application::openedURLs().size();
        // select('#', ...) counts the results. OpenUrl returns none in each case, so a script
        // learns of a refusal only through the log.
        EXPECT_EQ(Eval(std::string("select('#', Quillon.OpenUrl(") + c.arg + "))"), "0");
        EXPECT_EQ(OpenedSince(before), c.opened);
        if (c.line) {
            EXPECT_EQ(log.Count(c.line), 1) << log.Dump();
        }
    }
}

TEST_F(LuaToGameFuncDeviceTest, OnlyImagesInsideTheDataFolderAndAwayFromItsKeptFilesGoToTheGallery) {
    // These files all exist, so a refusal below comes from the path rule and not from a missing
    // file.
    for (const char* f : {"pic.png", "shots/Pic.JPEG", "bill/x.png", "user/a.png", "a.txt", "prefs.json.png"}) {
        WriteData(f, "image");
    }
    // This one is a real image one level above the data folder, the target of the climbing path
    // "../a.png".
    WriteData("../a.png", "outside");
    // The host is handed resolved paths, so the expected ones are built on the resolved folder; a
    // linked temporary directory would otherwise make them differ.
    const std::string canonical = fs::canonical(data).string();
    struct Case {
        std::string file;
        const char* result;
        const char* sent;  // the canonical path handed to the host, or none
        bool refused;      // with an error line
    };
    // Paths are judged after they are resolved: "a/../bill/x.png" is refused although there is no
    // folder a, and "./shots/../pic.png" is sent as "/pic.png". An image ending is not enough
    // either, as "prefs.json.png" shows. A missing file is an ordinary false without an error
    // line.
    const Case cases[] = {
        {"pic.png", "true", "/pic.png", false},
        {canonical + "/shots/Pic.JPEG", "true", "/shots/Pic.JPEG", false},
        {"./shots/../pic.png", "true", "/pic.png", false},
        {"missing.png", "false", nullptr, false},
        {"bill/x.png", "false", nullptr, true},
        {"a/../bill/x.png", "false", nullptr, true},
        {"./bill/x.png", "false", nullptr, true},
        {"user/a.png", "false", nullptr, true},
        {"../a.png", "false", nullptr, true},
        {"a.txt", "false", nullptr, true},
        {"prefs.json.png", "false", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::LogCapture log;
        // The name travels as a global instead of being pasted into the expression, so no path
        // needs quoting as Lua source.
        lua_pushlstring(L, c.file.data(), c.file.size());
        lua_setglobal(L, "file");
        EXPECT_EQ(Eval("Quillon.Game_iOSSaveImg2Photo(file)"), c.result);
        const std::vector<std::string> sent = hostCalls.Take();
        if (c.sent) {
            EXPECT_EQ(sent, std::vector<std::string>{"save_into_gallery(" + canonical + c.sent + ")"});
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(log.Count("save into gallery refused: " + c.file), c.refused ? 1 : 0) << log.Dump();
    }
    // An empty name and no name at all raise an error, unlike a refused path, which only answers
    // false. The message ends in a space because the name after it is empty.
    ExpectCases({
        {"select(2, pcall(Quillon.Game_iOSSaveImg2Photo, ''))", "bad file name "},
        {"select(2, pcall(Quillon.Game_iOSSaveImg2Photo))", "bad file name "},
    });
    EXPECT_TRUE(hostCalls.Take().empty());
}

TEST_F(LuaToGameFuncDeviceTest, RandomNamesComeFromTheGendersRowsOrAreEmptyWithoutATable) {
    EXPECT_EQ(Eval("Quillon.GetRandomName()"), "");
    // The table appears only after the first lookup found none, and Unload makes the next call
    // look for it again.
    Write("en/player_name.txt", "first\nBob\nAnn\nLee\n");
    quillon::TidyAutoNamed::Unload();
    // Rows are counted from 0 after the heading line: Bob is row 0, Ann row 1 and Lee row 2. No
    // argument or false takes row 0, a true one row 1, and row 2 gives the second half. With one
    // name in a row the random pick has a single outcome. The number 0 counts as true, as in Lua.
    ExpectCases({
        {"Quillon.GetRandomName()", "Bob.Lee"},
        {"Quillon.GetRandomName(false)", "Bob.Lee"},
        {"Quillon.GetRandomName(true)", "Ann.Lee"},
        {"Quillon.GetRandomName(0)", "Ann.Lee"},
    });
    // A language folder of its own, since the catalogue keeps what it read.
    quillon::mb_autoname_sp::k_autoname_local = "two";
    Write("two/player_name.txt", "first\nBob\nAnn\n");
    quillon::TidyAutoNamed::Unload();
    // Without row 2 there is no second half, and the call raises an error instead of giving half a
    // name.
    EXPECT_THAT(Eval("select(2, pcall(Quillon.GetRandomName))"), HasSubstr("player name table: no row 2"));
}

TEST_F(LuaToGameFuncDeviceTest, PurchasesGoThroughTheBridgeAndTheReceiptStore) {
    host::HostActivity::storeMode = host::HostActivity::StoreMode::Silent;
    // A purchase before iap::Init neither raises an error nor returns anything.
    ExpectCases({{"select('#', Quillon.BuyItem('gold1'))", "0"}});
    quillon::iap::Init();
    // Calls made by Init itself are taken out here, so the next Take holds only what the script
    // caused.
    hostCalls.Take();
    ASSERT_EQ(Run("Quillon.BuyItem('gold1') Quillon.Restore() Quillon.OpenGDPR()"), "");
    EXPECT_EQ(hostCalls.Take(),
              (std::vector<std::string>{"cmd_host(buy,gold1 0 0)", "cmd_host(restore,)", "ShowGDPR()"}));

    ASSERT_EQ(Run("Quillon.CheckBill()"), "");
    EXPECT_TRUE(events.empty()) << "no stored receipts, no event";
    const std::string line = "gold1 order-9 token-9 sig-9";
    // AddBill answers the order id, the second word of the line, and that id is also the receipt's
    // file name in the bill folder.
    ASSERT_EQ(quillon::qv_gameware::AddBill(line), "order-9");
    WriteData("keep", "kept");
    ASSERT_EQ(Run("Quillon.CheckBill()"), "");
    EXPECT_EQ(events, std::vector<std::string>{"IAP_RST_RESTORE|order-9|" + line});
    // From the bill folder "../keep" would reach the file written above, and an empty name would
    // mean the folder itself. Both are passed over without a script error, since the third call
    // still runs and deletes its receipt.
    ASSERT_EQ(Run("Quillon.DeleteBill('../keep') Quillon.DeleteBill('') Quillon.DeleteBill('order-9')"), "");
    EXPECT_FALSE(fs::exists(data / "bill" / "order-9"));
    EXPECT_TRUE(fs::exists(data / "keep")) << "a name outside the receipt store is refused";
}

TEST_F(LuaToGameFuncDeviceTest, AnalyticsEventsReachTheManagerWithTheirArgumentsConverted) {
    testsupport::LogCapture log;
    // Before the manager exists both events are dropped with one log line each, and the script
    // sees no error.
    ASSERT_EQ(Run("Quillon.Analytics_LogEvent('e', '{}') Quillon.AnalyticsEventLevelUp(1, 'x')"), "");
    EXPECT_EQ(log.Count("CloudAnalyticsMgr not init ."), 2) << log.Dump();
    quillon::CloudAnalyticsMgr::Init();
    quillon::CloudAnalyticsMgr::analyticsInitialized = true;
    // The event name 5 becomes text and the JSON number 2 arrives as "2". The level goes the other
    // way, from '12' to the number 12, while the character 7 becomes text.
    ASSERT_EQ(Run(R"(Quillon.Analytics_LogEvent(5, '{"a":"1","b":2}') Quillon.AnalyticsEventLevelUp('12', 7))"), "");
    std::vector<std::string> calls;
    for (const host::AnalyticsCall& c : host::AnalyticsSdk::calls()) calls.push_back(c.ToString());
    EXPECT_EQ(calls, (std::vector<std::string>{"LogEvent:5(a=\"1\", b=\"2\")",
                                               "LogEvent:level_up(level=12, character=\"7\")"}));
    // Only the level-up is also told to the host activity, and there with the level alone.
    EXPECT_EQ(hostCalls.Take(), std::vector<std::string>{"SNS_logAchieveLevelEvent(12)"});
}

TEST_F(LuaToGameFuncDeviceTest, TheLoginRaisesItsEventWithTheUserIdAndLogsItRedacted) {
    struct Case {
        host::SocialLoginResult login;
        host::SocialLoginStatus status;
        const char* event;
        std::vector<std::string> lines;
    };
    // The expected form comes from Redact itself, so the test does not depend on how the id is
    // masked.
    const std::string u1 = quillon::FWDebugUtil::Redact("u1");
    // The first and third cases differ only in the error text. With none, the log names the
    // missing access token; with "no network", that text is logged instead. Both still raise the
    // event with an empty id, so a waiting script gets its answer.
    const Case cases[] = {
        {{false, ""}, {"", true, ""}, "SNS_LOGIN|",
         {"SNS Login failed.", "SNS Login Failure: Access Token could not be retrieved"}},
        {{true, "u1"}, {"", false, "u1"}, "SNS_LOGIN|u1", {"SNS Login ok. " + u1, "SNS Login Success: " + u1}},
        {{false, ""}, {"no network", true, ""}, "SNS_LOGIN|", {"SNS Login failed.", "SNS Login Error: no network"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        host::SocialSdk::loginResult = c.login;
        host::SocialSdk::loginStatus = c.status;
        events.clear();
        testsupport::LogCapture log;
        EXPECT_EQ(Eval("select('#', Quillon.SNSLogin())"), "0");
        EXPECT_EQ(events, std::vector<std::string>{c.event});
        std::vector<std::string> lines;
        for (const auto& l : log.lines()) lines.push_back(l.text);
        // The lines are compared as a whole and in order, so an additional log line fails the case
        // as well.
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(log.Count("u1"), 0) << "the user id is never logged";
    }
    EXPECT_EQ(host::SocialSdk::logins().back(), (std::vector<std::string>{"profile", "email"}));
    // Three logins make three status queries, one for each case.
    EXPECT_EQ(host::SocialSdk::loginStatusCount(), 3);
}

TEST_F(LuaToGameFuncDeviceTest, TheShareDialogOffersTheRoutesShareTextUnderTheLocalisedTitle) {
    // A line holds the key, a tab and the text. The file has to be there before
    // MBLocalization::Init reads the texts.
    Write("l10n-stable/en_us/text/text_app.txt", "SHARE-TITLE\tShare the game\n");
    quillon::MBLocalization::Init();
    EXPECT_THAT(Eval("select(2, pcall(Quillon.MyShare))"), HasSubstr("the route configuration has no share_Android"));
    // A configuration that lists only the other platform's key fails just like the state before
    // it: the share text is never borrowed from share_iOS.
    quillon::GameAppVers::mRouteCfg = {{"share_iOS", "x"}};
    EXPECT_THAT(Eval("select(2, pcall(Quillon.MyShare))"), HasSubstr("no share_Android"));
    EXPECT_TRUE(host::HostActivity::startedActivities().empty()) << "nothing is shown";

    quillon::GameAppVers::mRouteCfg = {{"share_Android", "https://example.test/app"}};
    EXPECT_EQ(Eval("select('#', Quillon.MyShare())"), "0");
    ASSERT_EQ(host::HostActivity::startedActivities().size(), 1u);
    // The chooser wraps the real send request: the title sits on the outer intent, the text and
    // its type on the inner one.
    const host::Intent& chooser = host::HostActivity::startedActivities()[0];
    EXPECT_EQ(chooser.action, host::Intent::ACTION_CHOOSER);
    EXPECT_EQ(chooser.Extra(host::Intent::EXTRA_TITLE), "Share the game");
    ASSERT_TRUE(chooser.target);
    EXPECT_EQ(chooser.target->className, host::Intent::kClassName);
    EXPECT_EQ(chooser.target->type, "text/plain");
    EXPECT_EQ(chooser.target->action, host::Intent::ACTION_SEND);
    EXPECT_EQ(chooser.target->Extra(host::Intent::EXTRA_TEXT), "https://example.test/app");
}

}  // namespace
}  // namespace hosttest
