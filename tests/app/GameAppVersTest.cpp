/*
 * Exercises the version configuration: a package holding a route table, localized texts and an
 * update script, shipped with the game and optionally overridden by a downloaded copy. A test
 * writes the packages, calls LoadConfig and then reads values through the getters, which answer
 * from static state filled by that call. A second fixture covers the first start of a new version,
 * which compares a stored version with the running one and wipes old downloads when they differ.
 * The last test runs the unload routine frame by frame and checks that the game could be started
 * again.
 */
#include "app/GameAppVers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/CoroutineTool.h"
#include "app/GameGlobal.h"
#include "app/GameUpdater.h"
#include "content/AssetBundleManager.h"
#include "content/ContentFixture.h"
#include "engine/Application.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace {

namespace fs = std::filesystem;
using contenttest::PackageEntry;
using quillon::GameAppVers;

// One entry each for a filled text, an empty text and a number, which the getter must treat
// differently. The second entry is the one picked for the sign "Noname".
constexpr const char* kRoutes = R"({"Pro": {"k": "pro", "empty": "", "n": 3}, "Dev": {"k": "dev"}})";

// Resets the configuration and the system language around each test. The language is process-wide
// and decides which texts are loaded, so a leftover one would change later results.
class GameAppVersTest : public contenttest::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        GameAppVers::Reset();
        engine::Application::set_systemLanguage(engine::SystemLanguage::English);
    }
    void TearDown() override {
        GameAppVers::Reset();
        engine::Application::set_systemLanguage(engine::SystemLanguage::English);
        ContentFixture::TearDown();
    }

    void Shipped(const std::vector<PackageEntry>& entries) { contenttest::WritePackage(assets() / "vers-config.lumo3", entries); }
    // Writes into the downloads folder and returns the path, because such a copy counts only once
    // it has been signed.
    fs::path UpdateCopy(const std::vector<PackageEntry>& entries) {
        const fs::path path = update() / "vers-config.lumo3";
        contenttest::WritePackage(path, entries);
        return path;
    }
};

// Each failure has its own message, and a failed load leaves no route behind to read from.
TEST_F(GameAppVersTest, LoadConfigSelectsTheRouteOfTheSignOrSaysWhyNot) {
    struct Case {
        std::string sign;
        const char* routes;  // null: no version package at all
        bool ok;
        std::string k;
        std::string error;
    };
    // "Noname" reads the "Dev" entry: it succeeds with the usual table and fails with a table
    // whose only entry is literally called "Noname". A null entry counts as missing, while a null
    // document counts as a parse failure.
    const Case cases[] = {
        {"Pro", kRoutes, true, "pro", ""},
        {"Noname", kRoutes, true, "dev", ""},
        {"Other", kRoutes, false, "", "RouteCfg == null   SignName:Other"},
        {"Noname", R"({"Noname": {"k": "x"}})", false, "", "RouteCfg == null   SignName:Noname"},
        {"Pro", R"({"Pro": null})", false, "", "RouteCfg == null   SignName:Pro"},
        {"Pro", "not json", false, "", "包内clicfg.txt解析json失败 !!!"},
        {"Pro", "null", false, "", "包内clicfg.txt解析json失败 !!!"},
        {"Pro", nullptr, false, "", "load update config failed."},
    };
    for (const Case& c : cases) {
        // Takes away the previous row's package; the last row needs there to be none.
        fs::remove(assets() / "vers-config.lumo3");
        if (c.routes) Shipped({{"update/clicfg", c.routes}});
        quillon::AssetBundleUri::Reset();
        // Set after the reset, so this is the sign that the load below sees.
        quillon::AssetBundleUri::set_app_sign(c.sign);
        GameAppVers::Reset();
        testsupport::LogCapture log;
        EXPECT_EQ(GameAppVers::LoadConfig(), c.ok) << c.sign << " " << (c.routes ? c.routes : "none");
        if (c.ok) {
            EXPECT_EQ(GameAppVers::GetConfig("k"), c.k);
            EXPECT_TRUE(log.lines().empty()) << log.Dump();
        } else {
            ASSERT_FALSE(log.lines().empty());
            // The reason must be the last line and an error; other lines may come before it.
            EXPECT_EQ(log.lines().back().type, engine::LogType::Error);
            EXPECT_EQ(log.lines().back().text, c.error);
            EXPECT_EQ(log.Count(c.error), 1) << log.Dump();
            // Nothing at all, rather than an empty text, tells the caller that no route is loaded.
            EXPECT_EQ(GameAppVers::GetConfig("k"), std::nullopt);
        }
    }
}

// Missing and empty are told apart: an absent key gives an empty text, while a key that holds an
// empty text gives no value. Neither is logged.
TEST_F(GameAppVersTest, GetConfigReadsTextsOfTheRouteEntry) {
    Shipped({{"update/clicfg", kRoutes}});
    ASSERT_TRUE(GameAppVers::LoadConfig());
    testsupport::LogCapture log;
    EXPECT_EQ(GameAppVers::GetConfig("missing"), "");
    EXPECT_EQ(GameAppVers::GetConfig("empty"), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
    // A number is not converted to text; the read gives no value and logs the type error.
    EXPECT_EQ(GameAppVers::GetConfig("n"), std::nullopt);
    EXPECT_EQ(log.Count("JsonData.AsString The key not a string"), 1);
}

// English is the base, and the chosen language replaces only the keys it has. The Chinese file has
// just "b", so "a" stays "A en"; the Japanese file has just "a", so "b" stays "B en".
TEST_F(GameAppVersTest, TheLanguageChoosesTheTextsLaidOverTheEnglishOnes) {
    Shipped({{"update/clicfg", kRoutes},
             {"update/l10n/en_us/text/update", "a\tA en\nb\tB en\n"},
             {"update/l10n/zh_cn/text/update", "b\t乙\r\n"},
             {"update/l10n/ja_jp/text/update", "a\tエー\n"}});
    struct Case {
        engine::SystemLanguage language;
        std::string name, a, b;
    };
    // All three Chinese settings share one folder. French has no texts here and ends up with the
    // English name.
    const Case cases[] = {
        {engine::SystemLanguage::ChineseTraditional, "zh_cn", "A en", "乙"},
        {engine::SystemLanguage::ChineseSimplified, "zh_cn", "A en", "乙"},
        {engine::SystemLanguage::Chinese, "zh_cn", "A en", "乙"},
        {engine::SystemLanguage::Japanese, "ja_jp", "エー", "B en"},
        {engine::SystemLanguage::French, "en_us", "A en", "B en"},
    };
    for (const Case& c : cases) {
        engine::Application::set_systemLanguage(c.language);
        // Loaded again without a reset between rows, so the texts must be rebuilt each time.
        // Otherwise the Chinese "b" would still be there in the Japanese row.
        ASSERT_TRUE(GameAppVers::LoadConfig());
        EXPECT_EQ(GameAppVers::mVersl10nName, c.name);
        EXPECT_EQ(GameAppVers::GetLocaleText("update.a"), c.a) << c.name;
        // The Chinese file ends its line with a carriage return and a newline, and neither may
        // stay in the text.
        EXPECT_EQ(GameAppVers::GetLocaleText("update.b"), c.b) << c.name;
        // An unknown key comes back whole, prefix included, while a known one is found by the part
        // after the dot.
        EXPECT_EQ(GameAppVers::GetLocaleText("update.c"), "update.c");
    }
}

TEST_F(GameAppVersTest, ASignedUpdateCopyWinsNameByNameAndAnUnsignedOneIsLeftOut) {
    // The key must be accepted before the load, or the signed copy below would be left out as
    // well.
    TrustTestKey();
    Shipped({{"update/clicfg", kRoutes},
             {"update/updateScript", "shipped()"},
             {"update/l10n/en_us/text/update", "a\tshipped a\nb\tshipped b\n"}});
    // An update copy without a route table: the shipped table fills the gap.
    const fs::path copy = UpdateCopy({{"update/updateScript", "downloaded()"}, {"update/l10n/en_us/text/update", "a\tnew a\n"}});
    // Signed after writing, because the signature has to match the finished file.
    contenttest::Sign(copy);
    ASSERT_TRUE(GameAppVers::LoadConfig());
    EXPECT_EQ(GameAppVers::GetConfig("k"), "pro");
    EXPECT_EQ(GameAppVers::GetLocaleText("x.a"), "new a");
    EXPECT_EQ(GameAppVers::GetLocaleText("x.b"), "x.b");  // the entry is replaced, not merged
    // Checked first, since the script is dereferenced on the next line.
    ASSERT_TRUE(quillon::GameUpdater::scriptFile);
    EXPECT_EQ(std::string(quillon::GameUpdater::scriptFile->begin(), quillon::GameUpdater::scriptFile->end()), "downloaded()");

    // Not signed with the deployment's key: the shipped copy alone, and an error naming the file.
    UpdateCopy({{"update/clicfg", R"({"Pro": {"k": "evil"}})"}, {"update/updateScript", "evil()"}});
    // The copy was rewritten above; without its signature file it has nothing to vouch for it.
    fs::remove(copy.string() + ".sig");
    GameAppVers::Reset();
    testsupport::LogCapture log;
    ASSERT_TRUE(GameAppVers::LoadConfig());
    EXPECT_EQ(GameAppVers::GetConfig("k"), "pro");
    EXPECT_EQ(std::string(quillon::GameUpdater::scriptFile->begin(), quillon::GameUpdater::scriptFile->end()), "shipped()");
    // A single line, so leaving the copy out is reported once and the shipped package loads
    // without complaint.
    ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
    EXPECT_NE(log.lines()[0].text.find(copy.string()), std::string::npos);
}

// Lays out the downloads and stored versions of an earlier release under a running version of
// 2.0.0.
class CheckFirstRunTest : public contenttest::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        engine::Application::set_version("2.0.0");
        LayOutDownloads();
    }
    void TearDown() override {
        engine::Application::set_version("1.0.0");
        // The path is copied before the base teardown, so that it can still be checked afterwards.
        const fs::path mine = root;
        ContentFixture::TearDown();
        EXPECT_FALSE(fs::exists(mine)) << "the fixture's folder goes with it";
    }
    // What an earlier version downloaded and stored.
    void LayOutDownloads() {
        // Three kinds of file, created out of order, so the order of deletion shows how they are
        // grouped and sorted.
        for (const char* f : {"b.lumo3", "a.bytes", "notes.txt", "c.bytes"}) contenttest::WriteText(update() / f, "x");
        // Sits in a subfolder, to show whether the wipe goes below the top level.
        contenttest::WriteText(update() / "keep" / "d.bytes", "x");
        contenttest::WriteText(persistent() / "vers" / "v1", "x");
        engine::PlayerPrefs::SetString("korvenalClientVer", "1.0.1");
        engine::PlayerPrefs::SetString("korvenalBaseRes", "1");
    }
    // Rebuilds the deletion order from the log: lines starting with the note are cut after it and
    // reduced to the file name, so a path ending in "update/a.bytes" gives "a.bytes".
    std::vector<std::string> Deleted(const testsupport::LogCapture& log) {
        std::vector<std::string> out;
        const std::string note = "[GameAppVers]delete file path, ";
        for (const auto& l : log.lines()) {
            if (l.text.rfind(note, 0) == 0) out.push_back(fs::path(l.text.substr(note.size())).filename().string());
        }
        return out;
    }
};

TEST_F(CheckFirstRunTest, TheSameVersionDeletesNothing) {
    engine::PlayerPrefs::SetString("korvenalAppVer", "2.0.0");
    // The folder is removed to show that it is made again even when nothing needs wiping.
    fs::remove_all(persistent() / "vers");
    testsupport::LogCapture log;
    GameAppVers::CheckFirstRun();
    EXPECT_EQ(log.Dump(), "info: [GameAppVers]checkFirstRun\n");
    EXPECT_TRUE(fs::exists(update() / "a.bytes"));
    EXPECT_TRUE(fs::is_directory(persistent() / "vers"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("korvenalClientVer"), "1.0.1");
}

// Within each group the files go in name order, and the "vers" folder is emptied last.
TEST_F(CheckFirstRunTest, ANewVersionWipesBundlesThenPackagesThenTheRest) {
    for (const char* stored : {"1.0.0", ""}) {  // an upgrade, and a first start
        LayOutDownloads();
        // The empty string stands for a first start, so the key is left unset rather than stored
        // empty.
        if (*stored) engine::PlayerPrefs::SetString("korvenalAppVer", stored);
        testsupport::LogCapture log;
        GameAppVers::CheckFirstRun();
        EXPECT_EQ(log.Count("[GameAppVers]checkFirstRun Delete All Files"), 1);
        EXPECT_EQ(Deleted(log), (std::vector<std::string>{"a.bytes", "c.bytes", "b.lumo3", "notes.txt", "v1"}));
        // The wipe takes files at the top level only and leaves the subfolder alone.
        EXPECT_TRUE(fs::exists(update() / "keep" / "d.bytes"));
        EXPECT_FALSE(fs::exists(update() / "notes.txt"));
        EXPECT_TRUE(fs::is_empty(persistent() / "vers"));
        EXPECT_EQ(engine::PlayerPrefs::GetString("korvenalAppVer"), "2.0.0");
        // These keys describe the downloads just deleted, so they go with them.
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("korvenalClientVer"));
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("korvenalBaseRes"));
        // The pass has stored 2.0.0. Without this the next pass would look like the same version
        // and delete nothing.
        engine::PlayerPrefs::DeleteAll();
        fs::remove_all(persistent());
    }
}

// The new version may be stored only after a complete wipe. Here 1.0.0 stays stored, still differs
// from 2.0.0, and so the next start tries again.
TEST_F(CheckFirstRunTest, AFailedWipeKeepsTheStoredVersion) {
    engine::PlayerPrefs::SetString("korvenalAppVer", "1.0.0");
    fs::remove_all(persistent() / "vers");
    contenttest::WriteText(persistent() / "vers", "a file where the folder goes");
    testsupport::LogCapture log;
    GameAppVers::CheckFirstRun();
    EXPECT_EQ(log.Count("[GameAppVers]delete file error！！！"), 1) << log.Dump();
    EXPECT_EQ(engine::PlayerPrefs::GetString("korvenalAppVer"), "1.0.0");
    EXPECT_EQ(engine::PlayerPrefs::GetString("korvenalClientVer"), "1.0.1");
}

TEST_F(GameAppVersTest, UnloadAllClearsTheRunningGameForAnotherStart) {
    engine::Player player;
    engine::GameObject* go = engine::GameObject::Create("GameApp");
    // A plain behaviour that does nothing but carry the coroutine.
    auto* host = go->AddComponent<engine::Behaviour>();
    auto* timer = go->AddComponent<quillon::GlobalTimer>();
    quillon::AssetBundleManager::Init();
    ASSERT_TRUE(quillon::AssetBundleManager::mForceInit1st);
    quillon::GameGlobal::IsAppStarted = true;

    testsupport::LogCapture log;
    // As the updater runs it: nested, so that seams cost no frame.
    host->StartCoroutine(quillon::CoroutineTool::BoostCoroutine("GameUpdater.UnloadAll", GameAppVers::UnloadAll()));
    EXPECT_FALSE(quillon::GameGlobal::IsAppStarted);
    EXPECT_TRUE(timer->unloaded);
    EXPECT_EQ(log.Count("[HTTPWrapMgr] destroy..."), 0);  // on the next frame
    int frames = 0;
    // The bound of ten ends the loop if the routine never finishes; the count check below then
    // fails.
    while (player.ActiveRoutineCount() > 0 && frames < 10) {
        player.Step(0.02f);
        ++frames;
    }
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(log.Count("[HTTPWrapMgr] destroy..."), 1);
    // The restarted load sequence builds the catalogue and loads the core module again.
    EXPECT_FALSE(quillon::AssetBundleManager::mForceInit1st);
    EXPECT_TRUE(quillon::LuaToAddonMgr::IsUnload());
    // This fixture's own set-up and teardown do not reset these two, so the test clears them
    // itself.
    quillon::GameGlobal::Reset();
    quillon::LuaToAddonMgr::Reset();
}

}  // namespace
