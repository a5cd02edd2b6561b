/*
 * Exercises the reloading of Lua modules whose loose copies change on disk. Each test writes a
 * module list with its files, starts the host, moves game time in half-second steps while ticking
 * the watcher, and reads the outcome through Lua expressions and captured logs. Edit sets both the
 * file's time and the module's recorded load time by hand, so a change shows without real waiting.
 * Modules has to run before StartHost, and Edit needs a module record that still exists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "script/runtime/LuaToLoadAddon.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using quillon::LuaToAddonMgr;
using quillon::LuaToLoadAddon;
using Clock = std::chrono::system_clock;

// A device whose loose-file folder exists at start; module files count their runs.
class LuaToLoadAddonTest : public HostTest {
protected:
    // The base SetUp comes first because the paths below are built from dir. The folder given to
    // AssetBundleUri is not created here, so loose files are found under data/res.
    void SetUp() override {
        HostTest::SetUp();
        engine::Application::set_persistentDataPath((dir / "data").string());
        fs::create_directories(dir / "data" / "res");
        quillon::AssetBundleUri::Reset((dir / "no-sdcard").string());
    }

    // The paths are process-wide, so they are put back once the host is down, or the next test
    // would start with this one's folders.
    void TearDown() override {
        HostTest::TearDown();
        engine::Application::Reset();
        quillon::AssetBundleUri::Reset();
    }

    // Module list and files for `names`; each file adds one to its module's `runs`.
    void Modules(const std::vector<std::string>& names) {
        std::string list = "{";
        for (const std::string& n : names) {
            // The list starts as a lone brace, so a size above 1 means an entry is already there
            // and needs a comma before the next one.
            if (list.size() > 1) list += ",";
            list += "\"" + n + "\": {\"files\": [\"lua/src/" + n + "\"]}";
            Write("lua/src/" + n + ".bytes", "runs = (runs or 0) + 1\n");
        }
        Write("lua/src/module.bytes", list + "}");
    }

    // Throws through at() for an unlisted name, and needs mAddons to be non-null, which it no
    // longer is after Unload.
    LuaToAddonMgr::AddonStruct& Record(const std::string& name) { return *LuaToAddonMgr::mAddons->at(name); }

    // An edit of the module's loose copy at `age` before now, seen after its last load.
    void Edit(const std::string& name, const std::string& text, Clock::duration age = std::chrono::minutes(30)) {
        const fs::path file = dir / "data" / "res" / "lua" / "src" / (name + ".bytes");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        // The age is taken on the system clock and converted to the file clock, whose epoch may
        // differ. A negative age puts the file in the future.
        const auto when = std::chrono::file_clock::from_sys(Clock::now() - age);
        fs::last_write_time(file, std::chrono::time_point_cast<fs::file_time_type::duration>(when));
        // With the default age the file is 30 minutes old and the load an hour old, so the file
        // counts as newer than what was loaded.
        Record(name).m_Time = Clock::now() - std::chrono::hours(1);
    }

    // One check after half a second of game time.
    void Check() {
        // Half a second is more than the 400 ms between checks, so each call lets exactly one
        // check through.
        player->Step(0.5f);
        LuaToLoadAddon::Tick();
    }
};

TEST_F(LuaToLoadAddonTest, ChecksWalkTheModulesInFourWindows) {
    Modules({"lua_core", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"});
    StartHost();
    LuaToLoadAddon& watcher = *LuaToLoadAddon::instance;
    EXPECT_EQ(watcher.mTickstep, 3);
    ASSERT_EQ(watcher.mInfos.size(), 10u);
    EXPECT_EQ(watcher.mInfos[0].files.size(), 1u);
    EXPECT_EQ(watcher.mInfos[0].files[0], std::vector<std::string>{(dir / "data").string() + "/res/lua/src/" +
                                                                   watcher.mInfos[0].addon->m_Name + ".bytes"});
    // No game time has passed since the start, so this tick is held back and the index stays put.
    LuaToLoadAddon::Tick();
    EXPECT_EQ(watcher.mInfoIndex, 0) << "less than 400 ms since the last check";
    std::vector<int> starts;
    for (int i = 0; i < 5; ++i) {
        Check();
        starts.push_back(watcher.mInfoIndex);
    }
    // Ten modules in steps of 3 give windows of 3, 3, 3 and 1. The index reads 3, 6 and 9, wraps
    // to 0 after the short last window, then starts again at 3.
    EXPECT_EQ(starts, (std::vector<int>{3, 6, 9, 0, 3}));
}

TEST_F(LuaToLoadAddonTest, AnEditedModuleReloadsOnceTwoSecondsAfterItWasSeen) {
    Modules({"lua_core"});
    StartHost();
    ASSERT_EQ(Eval("lua_core.runs"), "1");
    testsupport::LogCapture log;
    Edit("lua_core", "runs = runs + 1 edited = true\n");
    // The first check only notices the edit and starts the wait; the module is not rerun yet.
    Check();
    EXPECT_EQ(log.Count("Addon [lua_core] is modified. wait 2 seconds."), 1) << log.Dump();
    for (int i = 0; i < 4; ++i) Check();  // 2000 ms: not yet more than the wait
    EXPECT_EQ(Eval("lua_core.runs"), "1");
    // The fifth check after the sighting brings the wait to 2500 ms, past the limit, and the
    // reload happens.
    Check();
    EXPECT_EQ(Eval("lua_core.runs"), "2");
    EXPECT_EQ(Eval("lua_core.edited"), "true") << "the loose copy ran";
    // Four more seconds would be enough for a second sighting and reload if the first had not
    // brought the load time up to date.
    for (int i = 0; i < 8; ++i) Check();
    EXPECT_EQ(Eval("lua_core.runs"), "2") << "one edit, one reload";
    EXPECT_EQ(log.Count("is modified"), 1) << log.Dump();
}

TEST_F(LuaToLoadAddonTest, OnlyLoadedModulesAreWatchedAndRerunInFirstLoadOrder) {
    Modules({"lua_core", "alpha", "beta", "idle"});
    StartHost();
    ASSERT_EQ(Run("order = {}"), "");
    // GetModule loads on first use. Taking beta before alpha makes the load order differ from the
    // order in the list, so the rerun order below can tell the two apart.
    ASSERT_NE(LuaToAddonMgr::GetModule(L, "beta"), nullptr);
    ASSERT_NE(LuaToAddonMgr::GetModule(L, "alpha"), nullptr);
    testsupport::LogCapture log;
    // Each copy newer than the change seen before it, so every watched one is reported.
    Edit("alpha", "table.insert(order, 'alpha')\n", std::chrono::minutes(-1));
    Edit("beta", "table.insert(order, 'beta')\n", std::chrono::minutes(-2));
    Edit("idle", "table.insert(order, 'idle')\n", std::chrono::minutes(-3));
    for (int i = 0; i < 4; ++i) Check();  // one pass over all modules
    EXPECT_EQ(log.Count("is modified"), 2) << log.Dump();
    EXPECT_EQ(log.Count("[idle]"), 0) << "a module never loaded is not watched";
    // The four checks span 1.5 s from first to last, less than the two-second wait, so this direct
    // call is what reruns the modules.
    LuaToLoadAddon::instance->Load();
    EXPECT_EQ(Eval("table.concat(order, ',')"), "beta,alpha");
    EXPECT_EQ(Record("idle").m_LoadState, LuaToAddonMgr::AddonStruct::State::None);
}

TEST_F(LuaToLoadAddonTest, ManualReloadRereadsTheListAndRerunsLoadedModules) {
    Modules({"lua_core", "later"});
    StartHost();
    // The new list arrives as a loose copy, as edits do.
    Write("lua/src/added.bytes", "runs = 1\n");
    const fs::path list = dir / "data" / "res" / "lua" / "src" / "module.bytes";
    fs::create_directories(list.parent_path());
    std::ofstream(list, std::ios::binary) << R"({"lua_core": {"files": ["lua/src/lua_core"]},
        "later": {"files": ["lua/src/later"]}, "added": {"files": ["lua/src/added"]}})";
    // Rereads the list without waiting for a check: lua_core runs a second time, while added gets
    // a record but stays unloaded until GetModule asks for it.
    LuaToLoadAddon::LoadManual();
    EXPECT_EQ(Eval("lua_core.runs"), "2");
    EXPECT_EQ(Eval("later"), "nil") << "a module not yet used stays unloaded";
    ASSERT_TRUE(LuaToAddonMgr::mAddons->contains("added"));
    EXPECT_EQ(Record("added").m_LoadState, LuaToAddonMgr::AddonStruct::State::None);
    ASSERT_NE(LuaToAddonMgr::GetModule(L, "added"), nullptr);
    EXPECT_EQ(Eval("added.runs"), "1");

    // Once the modules are unloaded the table refers to records that are gone.
    Edit("lua_core", "runs = runs + 1\n");
    // The edit is made before this call because Edit writes into the record. The ten checks that
    // follow cover five seconds, longer than the wait, so a pending reload would have come due.
    LuaToAddonMgr::Unload();
    for (int i = 0; i < 10; ++i) Check();
    LuaToLoadAddon::LoadManual();
    EXPECT_EQ(LuaToAddonMgr::mAddons, nullptr);
}

}  // namespace
}  // namespace hosttest
