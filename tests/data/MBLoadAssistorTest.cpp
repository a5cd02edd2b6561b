// The table index and the table descriptions of the start-up load, the index rule of the
// developer-tool reload, and the start-up load itself.
#include "data/MBLoadAssistor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "app/GameDefine.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "data/MBInfoMgr.h"
#include "data/MBLoader.h"
#include "data/Table.h"
#include "data/TableFixture.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "script/runtime/HostFixture.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LuaRun.h"

namespace {

using quillon::MBLoadAssistor;

class MBLoadAssistorTest : public datatest::TableFixture {};

// A row is kept when its mark has u, c or x: u selects the script table, c the typed rows, x both,
// and other letters are ignored, so "zuq" counts as u. Rows e and f carry no such mark and g ends
// before the column, so six of nine rows remain. An empty name does not drop a row.
TEST_F(MBLoadAssistorTest, IndexUseChoosesTheConsumers) {
    Put("mb/json/index_list.json", R"({"fields":[{"name":"file"},{"name":"note"},{"name":"use"}],"files":["index"]})");
    Put("mb/index.txt",
        "file\tnote\tuse\n"
        "a\t\tu\nb\t\tc\nc\t\tx\nd\t\tcu\ne\t\t\nf\t\t-\ng\n\t\tc\nh\t\tzuq\n");
    MBLoadAssistor loader;
    ASSERT_TRUE(loader.LoadTableInfos());
    struct Expected {
        std::string name;
        bool lua, cs;
    };
    const std::vector<Expected> expected = {
        {"a", true, false}, {"b", false, true}, {"c", true, true}, {"d", true, true}, {"", false, true}, {"h", true, false},
    };
    ASSERT_EQ(loader.mTableInfos.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& info = loader.mTableInfos[i];
        EXPECT_EQ(info.name, expected[i].name);
        EXPECT_EQ(info.uri, "mb/json/" + expected[i].name);
        EXPECT_EQ(info.useLua, expected[i].lua) << info.name;
        EXPECT_EQ(info.useCS, expected[i].cs) << info.name;
        // The description is still empty here: the index pass gives names, uris and uses, and
        // LoadTableConfig is what reads a description.
        EXPECT_FALSE(info.config);
    }
}

TEST_F(MBLoadAssistorTest, IndexWithoutItsColumnsOrFilesLoadsNothing) {
    // No "use" column: every row lacks the cell and is skipped.
    Put("mb/json/index_list.json", R"({"fields":[{"name":"file"}],"files":["index"]})");
    Put("mb/index.txt", "file\nshop\n");
    MBLoadAssistor loader;
    // An index with no usable row still counts as loaded, so the call gives true with an empty
    // list; false means the index itself could not be read.
    EXPECT_TRUE(loader.LoadTableInfos());
    EXPECT_TRUE(loader.mTableInfos.empty());
    EXPECT_FALSE(log.Has("[MBLoadAssistor]")) << log.Dump();

    Put("mb/json/index_list.json", R"({"fields":[{"name":"file"},{"name":"use"}],"files":["gone"]})");
    EXPECT_FALSE(loader.LoadTableInfos());
    EXPECT_EQ(log.Count("[MBLoadAssistor] failed load index_list"), 1) << log.Dump();
}

TEST_F(MBLoadAssistorTest, DescriptionsAreCheckedBeforeUse) {
    // The third field is an empty object and `extra` is an unknown key: both pass without a log
    // line, the field taking empty defaults. ignoreTitle is absent and comes out as 1.
    Put("mb/json/shop.json",
        R"({"fields":[{"name":"id","type":"int"},{"name":"price","type":"int[]","index":2,"ignore":true},{}],)"
        R"("files":["shop","shop2"],"extra":1})");
    const auto cfg = MBLoadAssistor::LoadTableConfig("mb/json/shop");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->ignoreTitle, 1);
    EXPECT_EQ(cfg->files, (std::vector<std::string>{"shop", "shop2"}));
    ASSERT_EQ(cfg->fields.size(), 3u);
    EXPECT_EQ(cfg->fields[1].name, "price");
    EXPECT_EQ(cfg->fields[1].type, "int[]");
    EXPECT_EQ(cfg->fields[1].index, 2);
    EXPECT_TRUE(cfg->fields[1].ignore);
    EXPECT_EQ(cfg->fields[2].name, "");
    EXPECT_FALSE(cfg->fields[2].ignore);
    EXPECT_TRUE(log.lines().empty()) << log.Dump();

    Put("mb/json/titled.json", R"({"files":["t"],"ignoreTitle":2})");
    EXPECT_EQ(MBLoadAssistor::LoadTableConfig("mb/json/titled")->ignoreTitle, 2);

    const struct {
        // The cases fail at different stages: no file, no data files listed, JSON that is not an
        // object, a value of the wrong type, and text that does not parse. The cases with a wrong
        // type or broken text also quote the file in the message.
        const char* name;
        const char* text;  // null: no file
        const char* line;
    } bad[] = {
        {"missing", nullptr, "MBLoadVer: failed load config : mb/json/missing"},
        {"nofiles", R"({"fields":[],"files":[]})", "MBLoadVer: json empty files : mb/json/nofiles"},
        {"absent", R"({"fields":[]})", "MBLoadVer: json empty files : mb/json/absent"},
        {"null", "null", "MBLoadVer: bad json format : mb/json/null"},
        {"type", R"({"files":"shop"})", "bad config file mb/json/type \ntext{\"files\":\"shop\"},Exception "},
        {"index", R"({"files":["a"],"fields":[{"index":1.5}]})", "bad config file mb/json/index \ntext"},
        {"broken", R"({"files":[)", "bad config file mb/json/broken \ntext{\"files\":[,Exception "},
    };
    for (const auto& c : bad) {
        if (c.text) Put("mb/json/" + std::string(c.name) + ".json", c.text);
        // The log is cleared for each case, so the count of 1 belongs to this file.
        log.Clear();
        EXPECT_FALSE(MBLoadAssistor::LoadTableConfig("mb/json/" + std::string(c.name))) << c.name;
        EXPECT_EQ(log.Count(c.line), 1) << log.Dump();
    }
}

TEST(MBLoaderTest, ReloadTakesIndexRowsMarkedForTypedRows) {
    quillon::Zuzud::Sheet::Table index;
    const std::string text = "file\tuse\nshop\tc\nsounds\tux\nlevels\tu\nnone\t\nbare\n";
    index.LoadBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    std::vector<std::string> taken;
    for (const auto& line : index.Lines) {
        // The arguments are the column of "use" and then the column of "file". "c" and "x" mark
        // rows for the typed reload, so "ux" is taken and "u" is not.
        if (auto file = quillon::MBLoader::GetTableFile(line, 1, 0)) taken.push_back(*file);
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"shop", "sounds"}));
    EXPECT_FALSE(quillon::MBLoader::GetTableFile(index.Lines[0], -1, 0));
}

}  // namespace

// ---- The start-up load through the catalogue, the loader threads and the script host

namespace {

using contenttest::PackageEntry;
using quillon::AssetBundleManager;
using quillon::AssetBundleWorker;
using quillon::LuaToAddonMgr;
using quillon::MBLoader;

// One table of the index: its "use" marks, its description's fields (JSON) and its data
// files by name, a file of no text being missing from the package.
struct TableSpec {
    std::string name, use, fields;
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
};

constexpr const char* kIdText = R"([{"name":"id","type":"int"},{"name":"text","type":"string"}])";
constexpr const char* kDefineFields = R"([{"name":"id","type":"int"},{"name":"value","type":"string"}])";

// The index, the descriptions and the data files of `tables`.
std::vector<PackageEntry> Content(const std::vector<TableSpec>& tables) {
    std::vector<PackageEntry> out;
    out.push_back({"mb/json/index_list", R"({"fields":[{"name":"file"},{"name":"use"}],"files":["index"]})"});
    std::string index = "file\tuse\n";
    for (const TableSpec& t : tables) {
        // Index rows follow the field order declared above, file before use; the two have to
        // change together.
        index += t.name + "\t" + t.use + "\n";
        std::string files;
        for (const auto& [file, text] : t.files) {
            files += (files.empty() ? "\"" : ",\"") + file + "\"";
            // The name goes into the description in either case, and the entry is shipped when
            // there is text; that is how a test gets a table that lists a file the package lacks.
            if (text) out.push_back({"mb/" + file, *text});
        }
        out.push_back({"mb/json/" + t.name, R"({"fields":)" + t.fields + R"(,"files":[)" + files + "]}"});
    }
    out.push_back({"mb/index", index});
    return out;
}

TableSpec TextTable(const std::string& name, const std::string& use, int rows) {
    std::string text = "id\ttext\n";
    for (int i = 1; i <= rows; ++i) text += std::to_string(i) + "\trow " + std::to_string(i) + "\n";
    return {name, use, kIdText, {{name, text}}};
}

class MBPipelineTest : public datatest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // The start-up load runs once per process, so without this reset the Init of a second test
        // would do nothing.
        MBLoadAssistor::Reset();
        quillon::GameDefine::Reset();
        // Typed rows are process-wide: each test starts without any.
        for (const auto& [name, info] : quillon::MBInfoMgr::infos()) info.mTable->Reset(0);
        for (const auto& [name, text] : hosttest::DefaultScripts()) contenttest::WriteText(resources() / name, text);
        contenttest::WriteText(resources() / "lumo3_idx.txt", "base.lumo3");
        player = std::make_unique<engine::Player>();
        app = engine::GameObject::Create("GameApp")->AddComponent<quillon::GameApp>();
        app->gamePlay = quillon::GameChoose::Browse;
        // Every finishing step waits for the reads posted before it: loads end on a fixed frame.
        AssetBundleWorker::mSettleReads = true;
    }
    void TearDown() override {
        // player->Step is what advances the load, so the player goes first and no frame can run
        // while the loader and the script host are being taken down.
        player.reset();
        MBLoadAssistor::Reset();
        LuaToAddonMgr::Reset();
        AssetBundleWorker::mSettleReads = false;
        quillon::GameDefine::Reset();
        TableFixture::TearDown();
    }

    // Ships `entries` in the application package; starts the catalogue, the loader and the
    // script host, as the first steps of the load sequence do.
    void Ship(const std::vector<PackageEntry>& entries) {
        // The package is written before the catalogue starts, which would otherwise find nothing
        // to list.
        contenttest::WritePackage(assets() / "base.lumo3", entries);
        AssetBundleManager::Init();
        AssetBundleWorker::Init();
        // The script host is started with gamePlay on Develop and the value goes back to Browse at
        // once, so the load itself runs under Browse.
        app->gamePlay = quillon::GameChoose::Develop;
        LuaToAddonMgr::Init();
        app->gamePlay = quillon::GameChoose::Browse;
        L = LuaToAddonMgr::m_L;
        ASSERT_NE(L, nullptr);
    }

    // Steps frames until the load has ended; the frames it took, or -1 past `limit`.
    int RunLoad(int limit = 50) {
        // The load clears mInstance when it ends, failed or not, so this is a test of the end and
        // not of success. Frames count from 1, which lets callers check for a result above 0; a
        // load already over in Init gives 1.
        for (int frame = 1; frame <= limit; ++frame) {
            player->Step(0.02f);
            if (!MBLoadAssistor::mInstance) return frame;
        }
        return -1;
    }

    std::string Eval(const std::string& expr) {
        const std::string code = "return tostring(" + expr + ")";
        std::string out;
        // A failed compile and a failed call both leave one message on the stack, as success
        // leaves one result, so a single pop balances the three ways out.
        if (luaL_loadbuffer(L, code.data(), code.size(), "=eval") != 0 || lua_pcall(L, 0, 1, 0) != 0) out = "error: ";
        const char* s = lua_tostring(L, -1);
        out += s ? s : "(no message)";
        lua_pop(L, 1);
        return out;
    }

    std::unique_ptr<engine::Player> player;
    quillon::GameApp* app = nullptr;
    lua_State* L = nullptr;
};

TEST_F(MBPipelineTest, ReadsArePostedNineAtATimeAndAtMostFortyAhead) {
    std::vector<TableSpec> tables;
    for (int i = 0; i < 100; ++i) tables.push_back(TextTable("t" + std::to_string(i), "u", 1));
    Ship(Content(tables));
    // The loader threads held back: only the main thread's reads finish.
    AssetBundleWorker::mSettleReads = false;
    AssetBundleWorker::mInstance->StopThread();

    EXPECT_TRUE(MBLoadAssistor::LoadCheck()) << "no load yet";
    MBLoadAssistor::Init();
    const auto load = MBLoadAssistor::mInstance;
    ASSERT_TRUE(load);
    EXPECT_EQ(load->mPostIndex, 9);
    EXPECT_EQ(AssetBundleWorker::mInstance->QueuedCount(), 9u);
    MBLoadAssistor::Init();
    EXPECT_EQ(MBLoadAssistor::mInstance, load) << "a second start does nothing";

    // Nobody waits: no read finishes.
    for (int i = 0; i < 3; ++i) player->Step(0.02f);
    EXPECT_EQ(load->mLoadIndex, 0);
    // Three frames add one batch of nine and not three: 9 + 9 = 18.
    EXPECT_EQ(load->mPostIndex, 18);

    // A script asks: from then on every waiting frame reads one file on the main thread,
    // and each frame converts the one table it brought in.
    int widest = 0, frames = 0, previous = 0;
    std::vector<int> steps;
    // LoadCheck is called before each step, as it is the call that makes a waiting frame read on
    // the main thread. The limit of 300 frames keeps a load that does not end from hanging the
    // test.
    while (MBLoadAssistor::mInstance && frames < 300) {
        EXPECT_FALSE(MBLoadAssistor::LoadCheck());
        player->Step(0.02f);
        ++frames;
        // Reads posted but not yet converted; the largest gap over the load shows the cap of 40.
        widest = std::max(widest, load->mPostIndex - load->mLoadIndex);
        steps.push_back(load->mLoadIndex - previous);
        previous = load->mLoadIndex;
    }
    EXPECT_TRUE(MBLoadAssistor::LoadCheck());
    EXPECT_EQ(widest, 40);
    EXPECT_EQ(load->mLoadIndex, 100);
    // The range below starts after the first step and stops before the last, so it needs a vector
    // that is long enough; 100 tables at one a frame take at least 100 frames.
    ASSERT_GE(steps.size(), 100u);
    EXPECT_EQ(steps[0], 0) << "the first forced read lands at the end of the frame";
    EXPECT_TRUE(std::all_of(steps.begin() + 1, steps.end() - 1, [](int s) { return s == 1; }));
    // Entry 2 of a preloaded table holds its rows and entry 3 their number, so the expression
    // gives the row count of t0 if t99 has its row.
    EXPECT_EQ(Eval("_PreloadMB.t99[2][1] ~= nil and _PreloadMB.t0[3]"), "1");

    MBLoadAssistor::Init();
    EXPECT_TRUE(MBLoadAssistor::LoadCheck()) << "the start-up load runs once per process";
}

TEST_F(MBPipelineTest, UseMarksGiveTypedRowsScriptTablesOrBoth) {
    Ship(Content({
        {"define", "c", kDefineFields, {{"define", "id\tvalue\n502\t1000\n530\t4\n"}}},
        {"sound_list", "x", R"([{"name":"id","type":"int"},{"name":"path","type":"string"}])",
         {{"sounds", "id\tpath\n7\ta/b\n9\tc/d\n"}}},
        {"monster_list", "u", R"([{"name":"id","type":"int"},{"name":"name","type":"string"}])",
         {{"monsters", "id\tname\n2001\tdog\n"}}},
    }));
    MBLoadAssistor::Init();
    // The reads have just been posted, so scripts must wait until frames have run.
    EXPECT_FALSE(MBLoadAssistor::LoadCheck());
    ASSERT_GT(RunLoad(), 0);
    EXPECT_TRUE(MBLoadAssistor::LoadCheck());

    EXPECT_EQ(quillon::mb_data_define::Find(502)->value.str(), "1000");
    EXPECT_EQ(Eval("_PreloadMB.define"), "nil");
    EXPECT_EQ(quillon::mb_data_sound_list::Find(9)->path.str(), "c/d");
    EXPECT_EQ(Eval("#_PreloadMB.sound_list .. ':' .. _PreloadMB.sound_list[3]"), "3:2");
    // Entry 1 is the field table, and it is the metatable of the rows: that is how a row finds its
    // columns.
    EXPECT_EQ(Eval("getmetatable(_PreloadMB.sound_list[2][2]) == _PreloadMB.sound_list[1]"), "true");
    EXPECT_EQ(quillon::mb_data_monster_list::Count(), 0);
    EXPECT_EQ(Eval("_PreloadMB.monster_list[3]"), "1");
    // The post-load step: rows update in place from now on, and the defines are read.
    EXPECT_TRUE(MBLoader::mIsForceDoReload);
    EXPECT_EQ(quillon::GameDefine::attackSpin(), 4);
    EXPECT_EQ(log.Count("Perf [MBLoadVerify]"), 1) << log.Dump();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(MBPipelineTest, TheSamplesTablesLoadWithTheirMonsterRows) {
    // The sample's mb folder as the package carries it: logical names without extensions.
    std::vector<PackageEntry> entries;
    const contenttest::fs::path mb = contenttest::SourceDir() / "samples" / "demo" / "content" / "mb";
    for (const auto& file : contenttest::fs::recursive_directory_iterator(mb)) {
        if (!file.is_regular_file()) continue;
        contenttest::fs::path name = "mb" / contenttest::fs::relative(file.path(), mb);
        // Logical names use forward slashes and no extension, so the path loses its extension and
        // is written in generic form whatever the platform.
        name.replace_extension();
        entries.push_back({name.generic_string(), contenttest::ReadText(file.path())});
    }
    Ship(entries);
    MBLoadAssistor::Init();
    ASSERT_GT(RunLoad(), 0);
    EXPECT_FALSE(log.Has("failed")) << log.Dump();

    struct Row {
        int id, health, castRound, jumpRound, coverCount;
    };
    const Row rows[] = {{2000, 100, 3, 5, 0}, {2001, 100, 3, 5, 0}, {2002, 100, 3, 2, 4},
                        {2003, 100, 3, 5, 0}, {2004, 100, 3, 5, 6}, {2005, 100, 3, 2, 0},
                        {2006, 100, 3, 2, 0}, {2007, 100, 3, 5, 6}, {2008, 100, 3, 5, 0}};
    // With the count equal to the number of rows listed above, a row added to the sample fails
    // here even if its id is new; sample and list change together.
    EXPECT_EQ(quillon::mb_data_monster_list::Count(), 9);
    for (const Row& r : rows) {
        const quillon::mb_data_monster_list* row = quillon::mb_data_monster_list::Find(r.id);
        ASSERT_NE(row, nullptr) << r.id;
        EXPECT_FALSE(row->name.str().empty()) << r.id;
        EXPECT_EQ(row->health, r.health) << r.id;
        EXPECT_EQ(row->CastRound, r.castRound) << r.id;
        EXPECT_EQ(row->JumpRound, r.jumpRound) << r.id;
        EXPECT_EQ(row->CoverCount, r.coverCount) << r.id;
    }
    EXPECT_EQ(quillon::mb_data_define::Find(530)->value.str(), "25");
    EXPECT_EQ(quillon::mb_data_store_list::Count(), 12);
}

TEST_F(MBPipelineTest, ATableWithAMissingFileIsSkippedAndItsOtherReadsFreed) {
    // Table a lacks its second file and b its first, so a read that did arrive is left over on
    // either side of the failure. `nodesc` lists no files at all, and c shows that the load goes
    // on afterwards.
    Ship(Content({
        {"a", "u", kIdText, {{"a1", "id\ttext\n1\tone\n"}, {"a2", std::nullopt}}},
        {"b", "u", kIdText, {{"b1", std::nullopt}, {"b2", "id\ttext\n1\ttwo\n"}}},
        {"nodesc", "u", kIdText, {}},
        {"c", "u", kIdText, {{"c1", "id\ttext\n1\tthree\n"}}},
    }));
    MBLoadAssistor::Init();
    ASSERT_GT(RunLoad(), 0);
    player->Step(0.02f);  // disposed contents go at the end of a frame

    EXPECT_EQ(log.Count("[MBLoadAux] failed commit async file : mb/a2"), 1) << log.Dump();
    EXPECT_EQ(log.Count("[MBLoadAux] failed commit async file : mb/b1"), 1) << log.Dump();
    EXPECT_EQ(log.Count("[MBLoadAux]"), 2);
    EXPECT_EQ(log.Count("MBLoadVer: json empty files : mb/json/nodesc"), 1);
    EXPECT_EQ(Eval("tostring(_PreloadMB.a) .. tostring(_PreloadMB.b) .. tostring(_PreloadMB.nodesc)"), "nilnilnil");
    EXPECT_EQ(Eval("_PreloadMB.c[3]"), "1");
    // a1 and b2 were read for tables that failed and c1 for one that was built; each must be given
    // back.
    for (const char* file : {"mb/a1", "mb/b2", "mb/c1"}) {
        EXPECT_EQ(AssetBundleManager::GetAsset(file), nullptr) << file << " is still held";
    }
    EXPECT_EQ(AssetBundleManager::RequestCount(), 0);
}

TEST_F(MBPipelineTest, AnUnreadableIndexEndsTheLoadAndRunsThePostLoadStep) {
    Ship({});
    // 77 is a marker: reading the defines with no rows loaded sets it to 0, so a value still at 77
    // would mean the post-load step was left out.
    quillon::GameDefine::set_CoinsInit(77);
    MBLoadAssistor::Init();
    // The first step of the routine ran at once and found no index.
    EXPECT_TRUE(MBLoadAssistor::LoadCheck());
    EXPECT_EQ(log.Count("[MBLoadAssistor] failed load index_list"), 1) << log.Dump();
    EXPECT_EQ(log.Count("Perf [MBLoadVerify]"), 1);
    EXPECT_TRUE(MBLoader::mIsForceDoReload);
    EXPECT_EQ(quillon::GameDefine::CoinsInit(), 0) << "the defines were read again";
}

TEST_F(MBPipelineTest, TheDeveloperReloadUpdatesTheRowsInPlace) {
    Ship(Content({{"define", "c", kDefineFields, {{"define", "id\tvalue\n502\t1000\n530\t4\n"}}},
                  TextTable("tips", "u", 2)}));
    MBLoadAssistor::Init();
    ASSERT_GT(RunLoad(), 0);
    quillon::mb_data_define* row = quillon::mb_data_define::Find(502);
    ASSERT_NE(row, nullptr);
    // The globals keep the tables themselves, so the comparison after the reload is by identity
    // and would notice a rebuilt table of equal content.
    ASSERT_EQ(testsupport::RunLua(L, "savedTables, savedTips = _PreloadMB, _PreloadMB.tips"), "");

    // The loose file is read in place of the shipped one. Its id 600 has no row yet, so the reload
    // must change one row, keep one and add one.
    Put("mb/define.txt", "id\tvalue\n502\t2000\n530\t4\n600\tnew\n");
    MBLoader::LoadAll();
    EXPECT_EQ(quillon::mb_data_define::Find(502), row) << "the row object stays";
    EXPECT_EQ(row->value.str(), "2000");
    EXPECT_EQ(quillon::mb_data_define::Find(600)->value.str(), "new");
    EXPECT_EQ(quillon::mb_data_define::Count(), 3);
    EXPECT_EQ(Eval("_PreloadMB == savedTables and _PreloadMB.tips == savedTips and savedTips[3]"), "2");
}

TEST_F(MBPipelineTest, ATableFileThatIsNotUtf8FailsItsTableAndARowTableLoadedBeforeStays) {
    Ship(Content({{"define", "c", kDefineFields, {{"define", "id\tvalue\n502\t1000\n530\t4\n"}}},
                  {"sound_list", "c", R"([{"name":"id","type":"int"},{"name":"path","type":"string"}])",
                   {{"sounds", "id\tpath\n7\ta/\xFF\n"}}}}));
    MBLoadAssistor::Init();
    ASSERT_GT(RunLoad(), 0);
    EXPECT_EQ(log.Count("failed load table : sound_list, "), 1) << log.Dump();
    // Offsets count from 0 over the whole file: the title line takes bytes 0 to 7, then 7, tab, a
    // and slash take 8 to 11, and the damaged byte is 12.
    EXPECT_EQ(log.Count("sounds is not UTF-8 at byte 12"), 1) << log.Dump();
    EXPECT_EQ(quillon::mb_data_sound_list::Count(), 0);
    ASSERT_NE(quillon::mb_data_define::Find(502), nullptr);

    // The developer reload meets one damaged byte: the rows stay as they were.
    Put("mb/define.txt", "id\tvalue\n502\t2000\n530\t4\xC0\n");
    log.Clear();
    MBLoader::LoadAll();
    EXPECT_EQ(log.Count("mb/define is not UTF-8 at byte 23"), 1) << log.Dump();
    // The new value 2000 stands before the damaged byte and is still not taken, so the whole file
    // is checked before a row is touched.
    EXPECT_EQ(quillon::mb_data_define::Find(502)->value.str(), "1000");
    EXPECT_EQ(quillon::mb_data_define::Count(), 2);
}

// A row view that fails in a way the table conversion does not catch.
class FailingView final : public quillon::MBTable {
public:
    void Add(std::unique_ptr<quillon::MBLine>) override {}
    // An int is no std::exception, so a handler for that type lets it through to the routine that
    // runs the load.
    void Reset(int) override { throw 7; }
    void AddCount(int) override {}
    int Count() const override { return 0; }
    quillon::MBLine* operator[](int) const override { return nullptr; }
    void Update(std::unique_ptr<quillon::MBLine>) override {}
};

TEST_F(MBPipelineTest, ALoadThatFailsInALaterFrameIsLoggedUnderItsRoutineName) {
    Ship(Content({{"define", "c", kDefineFields, {{"define", "id\tvalue\n502\t1000\n"}}}}));
    quillon::MBInfo& define = quillon::MBInfoMgr::infos().at("define");
    FailingView failing;
    // The registry keeps a bare pointer to the view. `failing` dies with this test and SetUp
    // resets every registered view, so the old pointer has to be put back; the checks in between
    // are EXPECTs, which do not return early.
    quillon::MBTable* const kept = define.mTable;
    define.mTable = &failing;
    MBLoadAssistor::Init();
    EXPECT_EQ(log.Count("Error :"), 0) << "the conversion waits for the read";
    const int frames = RunLoad();
    define.mTable = kept;
    quillon::MBContext::LoadLeave();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(log.Count("SafeCoroutine MBLoadVer.LoadFiles Error : "), 1) << log.Dump();
}

TEST_F(MBPipelineTest, OnlyTheCurrentVersionFolderStays) {
    const auto vers = persistent() / "vers";
    const auto outside = root / "outside";
    contenttest::WriteText(vers / "A" / "a.txt", "a");
    contenttest::WriteText(vers / "B" / "b.txt", "b");
    contenttest::WriteText(vers / "loose.txt", "not a folder");
    contenttest::WriteText(outside / "keep.txt", "kept");
    // A link inside a folder to be deleted: a deletion that followed it would take keep.txt as
    // well.
    contenttest::fs::create_directory_symlink(outside, vers / "A" / "link");
    contenttest::fs::create_directory_symlink(outside, vers / "C");

    // Without a current version nothing goes.
    engine::PlayerPrefs::SetString("korvenalClientVer", "");
    // The stored version and the application's version are both emptied, so no current version is
    // known.
    engine::Application::set_version("");
    MBLoadAssistor::CleanVersionFolders();
    EXPECT_TRUE(contenttest::fs::exists(vers / "A" / "a.txt"));

    engine::PlayerPrefs::SetString("korvenalClientVer", "B");
    Ship({});
    MBLoadAssistor::Init();
    // Init cleans the folders as part of starting the load, so no frame is needed and the index
    // need not exist.
    EXPECT_FALSE(contenttest::fs::exists(vers / "A"));
    EXPECT_TRUE(contenttest::fs::exists(vers / "B" / "b.txt"));
    EXPECT_TRUE(contenttest::fs::exists(vers / "loose.txt"));
    EXPECT_TRUE(contenttest::fs::is_symlink(vers / "C")) << "a link is no folder of a version";
    EXPECT_TRUE(contenttest::fs::exists(outside / "keep.txt")) << "links are removed, never followed";
}

}  // namespace
