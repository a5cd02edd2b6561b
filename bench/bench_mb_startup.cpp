// The start-up load of an index of 100 tables of 200 rows each, marked in turn for typed
// rows ("c"), script columns ("u") or both ("x"), from a shipped package through the
// loader threads, with a script asking every frame whether it is done (as the load
// sequence's ticker does). Reported: the frames and the milliseconds until the load is
// done, and the main-thread time of the longest frame ("max_frame_ms", the goal being the
// 16 ms of a 60 fps frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetBundleWorker.h"
#include "data/MBInfoMgr.h"
#include "data/MBLoadAssistor.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "host/Lumo3Writer.h"
#include "platform/qv_gameware.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace {

namespace fs = std::filesystem;
using quillon::MBLoadAssistor;

constexpr int kTables = 100;
constexpr int kRows = 200;
constexpr float kFrame = 1.0f / 60.0f;
// Bounds the wait for a load that never reports done: 10000 frames of 1/60 s, about 167 s of game
// time, after which the run is marked as an error.
constexpr int kFrameLimit = 10000;

// The order here is the order of the cells TableText writes, so a column added or moved in one
// must be changed in the other.
constexpr const char* kFields =
    R"([{"name":"id","type":"int"},{"name":"name","type":"string"},{"name":"health","type":"int"},)"
    R"({"name":"CastRound","type":"int"},{"name":"JumpRound","type":"int"},{"name":"CoverCount","type":"int"},)"
    R"({"name":"speed","type":"float"},{"name":"tags","type":"int[]"}])";

// The first line holds the column titles. For t = 2 and r = 7 the row is 7, "monster 2007", 107,
// 1, 2, 1, 0.25 and the array 3#7. Since kRows is below 1000, t * 1000 + r gives no two tables the
// same monster name.
std::string TableText(int t) {
    std::string text = "id\tname\thealth\tCastRound\tJumpRound\tCoverCount\tspeed\ttags\n";
    for (int r = 1; r <= kRows; ++r) {
        text += std::to_string(r) + "\tmonster " + std::to_string(t * 1000 + r) + '\t' + std::to_string(100 + r) +
                '\t' + std::to_string(r % 3) + '\t' + std::to_string(r % 5) + '\t' + std::to_string(r % 2) + '\t' +
                std::to_string(r % 7) + ".25\t" + std::to_string(r % 4) + '#' + std::to_string(r % 9) + '\n';
    }
    return text;
}

// The indices follow the list of names registered beside this function in Device, not the columns
// of the text: id is the first cell of a line but index 5 here. Reordering that list means
// renumbering these reads.
std::unique_ptr<quillon::MBLine> ReadRow(quillon::MBContext& c) {
    auto row = std::make_unique<quillon::mb_data_monster_list>();
    row->name = c.GetString(0);
    row->health = c.GetInt32(1);
    row->CastRound = c.GetInt32(2);
    row->JumpRound = c.GetInt32(3);
    row->CoverCount = c.GetInt32(4);
    row->id = c.GetInt32(5);
    return row;
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read by the next one.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An installed application with the package, a data folder, the start-up scripts, the
// catalogue, the loader and the script host; the typed tables share one row class.
class Device {
public:
    Device() {
        // The process id keeps two simultaneous runs out of each other's folder; the removal
        // clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("quillon-bench-startup-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The package path is a plain folder here, not an archive: the shipped package is written
        // below it, in assets.
        const fs::path apk = root / "app" / "base.apk";
        const fs::path resources = root / "res";
        engine::Application::set_dataPath((root / "app" / "data").string());
        engine::Application::set_persistentDataPath((root / "persist").string());
        engine::Application::set_resourcesPath(resources.string());
        quillon::qv_gameware::dataPath = apk.string();
        Write(resources / "lua/base/System/Global.bytes", "function traceback(msg) return debug.traceback(msg, 2) end");
        Write(resources / "lua/base/System/Main.bytes", "function Main() end");
        Write(resources / "lua/src/module.bytes", R"({"lua_core": {"files": []}})");
        Write(resources / "lumo3_idx.txt", "base.lumo3");

        std::vector<std::pair<std::string, std::string>> items;
        std::string index = "file\tuse\n";
        const char* uses[] = {"c", "u", "x"};
        auto& infos = quillon::MBInfoMgr::infos();
        // The marks repeat with t % 3: table 0 is "c", 1 is "u", 2 is "x", 3 is "c" again. Over
        // 100 tables that gives 34, 33 and 33, so 67 of them have typed rows.
        for (int t = 0; t < kTables; ++t) {
            const std::string name = "bench" + std::to_string(t);
            const char* use = uses[t % 3];
            index += name + '\t' + use + '\n';
            items.push_back({"mb/json/" + name, std::string(R"({"fields":)") + kFields + R"(,"files":[")" + name + "\"]}"});
            items.push_back({"mb/" + name, TableText(t)});
            // Tables marked "u" get no row class. The others are registered under their own names
            // but with the same view and reader, which is why the row count checked after a load
            // is that of one table.
            if (use[0] != 'u') {
                infos.emplace(name, quillon::MBInfo{typeid(quillon::mb_data_monster_list),
                                                    &quillon::mb_data_monster_list::GetView(),
                                                    {"name", "health", "CastRound", "JumpRound", "CoverCount", "id"},
                                                    ReadRow});
            }
        }
        items.push_back({"mb/json/index_list", R"({"fields":[{"name":"file"},{"name":"use"}],"files":["index"]})"});
        items.push_back({"mb/index", index});
        // The entries point into the strings of items, so they are made only once items is
        // complete: a later push_back could move the strings and leave the pointers dangling.
        // items must also outlive the call that writes the package.
        std::vector<host::Lumo3Writer::Entry> entries;
        for (size_t i = 0; i < items.size(); ++i) {
            host::Lumo3Writer::Entry e;
            e.id = static_cast<int32_t>(i);
            e.name = items[i].first;
            e.size = static_cast<uint32_t>(items[i].second.size());
            e.data = reinterpret_cast<const uint8_t*>(items[i].second.data());
            entries.push_back(e);
        }
        fs::create_directories(apk / "assets");
        std::string error;
        if (!host::Lumo3Writer::Write((apk / "assets" / "base.lumo3").string(), entries, error)) std::abort();

        player = std::make_unique<engine::Player>();
        auto* app = engine::GameObject::Create("GameApp")->AddComponent<quillon::GameApp>();
        quillon::AssetBundleUri::Reset();
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        // Develop is in force only while the script host starts; the measured loads all run under
        // Browse.
        app->gamePlay = quillon::GameChoose::Develop;
        quillon::LuaToAddonMgr::Init();
        app->gamePlay = quillon::GameChoose::Browse;
        if (!quillon::LuaToAddonMgr::m_L) std::abort();
    }
    // The player goes first so that no frame can run during the teardown, then the loader, the
    // script host and the catalogue, and the folder last, when its users are gone. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    ~Device() {
        player.reset();
        MBLoadAssistor::Reset();
        quillon::LuaToAddonMgr::Reset();
        quillon::AssetBundleManager::Free();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    std::unique_ptr<engine::Player> player;
    fs::path root;
};

// The installation is built on the first call and kept for the process, so its cost stays out of
// the measured runs as long as this is called before the loop.
Device& Get() {
    static Device device;
    return device;
}

void BM_StartUpLoad(benchmark::State& state) {
    Device& d = Get();
    double frames = 0, totalMs = 0, maxFrameMs = 0;
    for (auto _ : state) {
        // Drops the state of the previous run; the load started by Init is then measured from the
        // beginning each time.
        MBLoadAssistor::Reset();
        const auto start = std::chrono::steady_clock::now();
        MBLoadAssistor::Init();
        // Init also occupies the main thread, so its time is the first candidate for the longest
        // frame, though it isn't counted in n.
        double longest = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        int n = 0;
        // The check runs before the frame's clock starts: its time is part of the total
        // milliseconds but not of any frame.
        while (!MBLoadAssistor::LoadCheck() && n < kFrameLimit) {
            const auto frameStart = std::chrono::steady_clock::now();
            d.player->Step(kFrame);
            const auto frameEnd = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(frameEnd - frameStart).count());
            ++n;
        }
        if (n == kFrameLimit) state.SkipWithError("the load did not end");
        frames += n;
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The worst frame is kept over all runs, while frames and milliseconds are summed here and
        // averaged below, so one slow frame isn't hidden by good runs.
        maxFrameMs = std::max(maxFrameMs, longest);
        if (quillon::mb_data_monster_list::Count() != kRows) state.SkipWithError("typed rows missing");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["frames"] = frames / runs;
    state.counters["ms"] = totalMs / runs;
    state.counters["max_frame_ms"] = maxFrameMs;
}
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
