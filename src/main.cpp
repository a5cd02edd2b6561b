// The quillon executable: creates the first scene with the root object and runs it.
// Exit status: 0 after a normal run (with --play: at the level's cleared or fail event),
// 1 when the start failed or a frame ran past the run's limit (the last log line says
// which), 2 for bad options, 3 when a --play level did not reach its end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "app/GameGlobal.h"
#include "bridge/ScriptStateManager.h"
#include "content/AssetBundleWorker.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/Settings.h"
#include "puzzle/loop/LevelRunner.h"
#include "puzzle/loop/PuzzleClasses.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/LuaToVariables.h"
#include "toolkit/Toolkit.h"
#include "ui/OrlUI2DParent.h"
#include "ui/ScrollClasses.h"

namespace {

// The first scene's panel: once the start is done, binds its scene object to the
// content's module "start_panel" (when the module list names one) and tells it OnLoad.
// It stands in for the scene data until object templates carry components.
class StartPanel final : public engine::Behaviour {
    ENGINE_TYPE(StartPanel, engine::Behaviour, "")
public:
    static constexpr const char* kModule = "start_panel";

protected:
    void Update() override {
        if (!quillon::GameGlobal::IsAppStarted) return;
        set_enabled(false);
        const auto& modules = quillon::LuaToAddonMgr::mAddons;
        if (!modules || !modules->contains(kModule)) return;
        auto* binding = gameObject()->AddComponent<quillon::LuaToVariables>();
        binding->m_addon = kModule;
        binding->Init();
        binding->CallOnLoadFunction();
    }
};

struct Options {
    quillon::GameChoose mode = quillon::GameChoose::Develop;
    std::string data;
    std::string app;
    std::string resources;
    int frames = -1;
    double seconds = -1;
    std::string limit;  // the limit as given, "--frames N" or "--seconds S"
    int fps = 0;  // 0: real clock
    bool log = true;
    std::multimap<int, engine::KeyCode> keys;
    // Touches and clicks, by the frame before which they are injected.
    std::multimap<int, std::function<void()>> pointer;
    int touches = 0;
    std::vector<std::pair<std::string, std::string>> settings;
    bool modeGiven = false;
    // --play: the level runner's package, level, seed and shots.
    std::string play;
    std::optional<int32_t> level;
    std::optional<int32_t> seed;
    std::optional<std::vector<float>> shots;
    bool events = false;
};

const char* kUsage =
    "usage: quillon [--mode browse|develop|updater] [--data DIR] [--app DIR] [--resources DIR]\n"
    "               [--frames N | --seconds S] [--fps F] [--key NAME@FRAME] [--touch X,Y@F[-G]] [--click X,Y@F]\n"
    "               [--set name=value] [--log on|off]\n"
    "       quillon --play PACKAGE --level N --seed S --shots \"A,B,...\" [--events] [other options]\n"
    "  --app DIR        install folder; the application package is DIR/base.apk\n"
    "  --data DIR       persistent data folder (default: $XDG_DATA_HOME/quillon)\n"
    "  --resources DIR  the engine's built-in resources\n"
    "  --frames N       quit after N frames (0 to 100000000)\n"
    "  --seconds S      quit after S seconds (0 to 100000000); a frame that runs past the limit ends the run\n"
    "  --fps F          stepped clock at F frames per second instead of real time (60 with --play)\n"
    "  --key NAME@FRAME inject a key press (escape, home, menu) before frame FRAME\n"
    "  --touch X,Y@F[-G] a finger down at pixel X,Y before frame F, up before frame G (default F+1)\n"
    "  --click X,Y@F    the left mouse button pressed at X,Y before frame F and released before F+1\n"
    "  --play PACKAGE   play a level of the level package headless (develop start, stepped clock)\n"
    "  --level N        the level to play, from 1\n"
    "  --seed S         the random seed of the level\n"
    "  --shots A,B,...  the shots, in degrees from 10 to 170 (90 straight up)\n"
    "  --events         also print every event of the level, one a line\n"
    "exit status: 0 after a normal run or a played level's end, 1 when the start failed or a\n"
    "frame ran past the limit, 2 for bad options, 3 when a played level did not reach its end\n";

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "quillon: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

constexpr double kMaxSeconds = 100000000;
// The stepped clock of a --play run without --fps.
constexpr int kPlayFps = 60;
// The exit status of a --play run whose level did not reach its end.
constexpr int kUnfinished = 3;
// A frame of a run with a limit may take as long as the whole limit, and never less
// than this, before the watchdog takes it for a script that never returns.
constexpr double kMinFrameSeconds = 2;
// How long past that a frame the count hook could not stop may go on before the
// process ends without its quit.
constexpr int kBackstopSeconds = 3;

bool ParseInt(std::string_view text, int& out) {
    char* end = nullptr;
    const std::string s(text);
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < 0 || v > 100000000) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    char* end = nullptr;
    const std::string s(text);
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

// "X,Y@F" or, with `allowEnd`, "X,Y@F-G"; G is F+1 when not given.
bool ParsePointer(std::string_view text, bool allowEnd, engine::Vector2& pos, int& from, int& to) {
    const size_t comma = text.find(','), at = text.find('@');
    if (comma == std::string_view::npos || at == std::string_view::npos || comma > at) return false;
    if (!ParseFloat(text.substr(0, comma), pos.x) || !ParseFloat(text.substr(comma + 1, at - comma - 1), pos.y)) {
        return false;
    }
    std::string_view frames = text.substr(at + 1);
    const size_t dash = frames.find('-');
    if (dash != std::string_view::npos) {
        if (!allowEnd || !ParseInt(frames.substr(dash + 1), to)) return false;
        frames = frames.substr(0, dash);
    }
    if (!ParseInt(frames, from)) return false;
    if (dash == std::string_view::npos) to = from + 1;
    return to > from;
}

std::string DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quillon";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quillon";
    return "quillon-data";
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) Fail("missing value for " + std::string(arg));
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--mode") {
            const std::string_view m = value();
            o.modeGiven = true;
            if (m == "browse") o.mode = quillon::GameChoose::Browse;
            else if (m == "develop") o.mode = quillon::GameChoose::Develop;
            else if (m == "updater") o.mode = quillon::GameChoose::Updater;
            else Fail("unknown mode '" + std::string(m) + "'");
        } else if (arg == "--play") {
            o.play = value();
            if (o.play.empty()) Fail("--play takes a package name");
        } else if (arg == "--level") {
            int level = 0;
            if (!ParseInt(value(), level)) Fail("--level takes a whole number");
            o.level = level;
        } else if (arg == "--seed") {
            const std::string s(value());
            char* end = nullptr;
            errno = 0;
            const long long v = std::strtoll(s.c_str(), &end, 10);
            if (s.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) {
                Fail("--seed takes a whole number from " + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX));
            }
            o.seed = static_cast<int32_t>(v);
        } else if (arg == "--shots") {
            std::vector<float> shots;
            if (!quillon::LevelRunner::ParseShots(value(), shots)) Fail("--shots takes angles from 10 to 170, A,B,...");
            o.shots = std::move(shots);
        } else if (arg == "--events") {
            o.events = true;
        } else if (arg == "--data") {
            o.data = value();
        } else if (arg == "--app") {
            o.app = value();
        } else if (arg == "--resources") {
            o.resources = value();
        } else if (arg == "--frames") {
            const std::string_view v = value();
            if (!ParseInt(v, o.frames)) Fail("--frames takes a whole number from 0 to 100000000");
            o.limit = "--frames " + std::string(v);
        } else if (arg == "--seconds") {
            const std::string s(value());
            char* end = nullptr;
            o.seconds = std::strtod(s.c_str(), &end);
            // Also refuses NaN, which no comparison with a limit would ever end.
            if (s.empty() || *end != '\0' || !(o.seconds >= 0 && o.seconds <= kMaxSeconds)) {
                Fail("--seconds takes a number of seconds from 0 to 100000000");
            }
            o.limit = "--seconds " + s;
        } else if (arg == "--fps") {
            if (!ParseInt(value(), o.fps) || o.fps == 0) Fail("--fps takes a positive whole number");
        } else if (arg == "--key") {
            const std::string_view k = value();
            const size_t at = k.find('@');
            int frame = 0;
            if (at == std::string_view::npos || !ParseInt(k.substr(at + 1), frame)) Fail("--key takes NAME@FRAME");
            const std::string_view name = k.substr(0, at);
            engine::KeyCode code;
            if (name == "escape") code = engine::KeyCode::Escape;
            else if (name == "home") code = engine::KeyCode::Home;
            else if (name == "menu") code = engine::KeyCode::Menu;
            else Fail("unknown key '" + std::string(name) + "'");
            o.keys.emplace(frame, code);
        } else if (arg == "--touch") {
            engine::Vector2 pos;
            int from = 0, to = 0;
            if (!ParsePointer(value(), true, pos, from, to)) Fail("--touch takes X,Y@FRAME or X,Y@FRAME-FRAME");
            const int id = o.touches++;
            o.pointer.emplace(from, [id, pos] { engine::Input::PressTouch(id, pos); });
            o.pointer.emplace(to, [id] { engine::Input::ReleaseTouch(id); });
        } else if (arg == "--click") {
            engine::Vector2 pos;
            int from = 0, to = 0;
            if (!ParsePointer(value(), false, pos, from, to)) Fail("--click takes X,Y@FRAME");
            o.pointer.emplace(from, [pos] {
                engine::Input::SetMousePosition(pos);
                engine::Input::PressMouse(0);
            });
            o.pointer.emplace(to, [] { engine::Input::ReleaseMouse(0); });
        } else if (arg == "--set") {
            const std::string_view kv = value();
            const size_t eq = kv.find('=');
            if (eq == std::string_view::npos || eq == 0) Fail("--set takes name=value");
            o.settings.emplace_back(std::string(kv.substr(0, eq)), std::string(kv.substr(eq + 1)));
        } else if (arg == "--log") {
            const std::string_view v = value();
            if (v != "on" && v != "off") Fail("--log takes on or off");
            o.log = v == "on";
        } else {
            Fail("unknown option '" + std::string(arg) + "'");
        }
    }
    if (o.frames >= 0 && o.seconds >= 0) Fail("give --frames or --seconds, not both");
    if (!o.play.empty()) {
        if (o.modeGiven && o.mode != quillon::GameChoose::Develop) Fail("--play runs the develop start: no other --mode");
        if (!o.level) Fail("--play needs --level");
        if (!o.seed) Fail("--play needs --seed");
        if (!o.shots) Fail("--play needs --shots");
        if (o.fps == 0) o.fps = kPlayFps;
    } else if (o.level || o.seed || o.shots || o.events) {
        Fail("--level, --seed, --shots and --events go with --play");
    }
    if (o.seconds >= 0 && o.fps > 0 && o.seconds * o.fps + 0.5 > INT_MAX) {
        Fail(o.limit + " at --fps " + std::to_string(o.fps) + " is more than " + std::to_string(INT_MAX) + " frames");
    }
    return o;
}

// Ends a frame that runs past the run's limit: the limits are checked between frames,
// so a script that never returns would keep the run from ever ending. Armed before
// every frame; the main script state's count hook asks it.
struct Watchdog {
    using Clock = std::chrono::steady_clock;
    Clock::duration budget{};
    // Read by the backstop's thread; the time never moves back.
    std::atomic<Clock::rep> deadline{Clock::time_point::max().time_since_epoch().count()};
    std::string message;
    bool fired = false;

    void Arm();
    Clock::time_point Deadline() const {
        return Clock::time_point(Clock::duration(deadline.load(std::memory_order_relaxed)));
    }
    // Past the deadline: this and every later script of the run gets the error, and the
    // run quits.
    void Fire() {
        fired = true;
        if (engine::Player* player = engine::Player::Current()) player->RequestQuit();
    }
};

// A frame that ran past its deadline but returned by itself (a long C call gives the count
// hook no turn) still ends the run, so it is looked at before the next deadline is set.
void Watchdog::Arm() {
    if (fired || budget == Clock::duration::zero()) return;  // fired, or the run has no limit
    const Clock::time_point now = Clock::now();
    if (now >= Deadline()) {
        Fire();
        return;
    }
    deadline.store((now + budget).time_since_epoch().count(), std::memory_order_relaxed);
}

Watchdog gWatchdog;

// Once past the deadline, every script of the frame (and of the quit) gets the error.
const char* CheckWatchdog() {
    if (!gWatchdog.fired) {
        if (Watchdog::Clock::now() < gWatchdog.Deadline()) return nullptr;
        gWatchdog.Fire();
    }
    return gWatchdog.message.c_str();
}

// The watchdog's last resort, on a thread of its own: some scripts never give the count
// hook its turn (one that removed the hook, an error handler, which runs with hooks off,
// a C call that does not return soon: a pattern search, a huge string, a command). When
// a frame, or the quit after a fired watchdog, is still running kBackstopSeconds past
// the deadline, it writes the watchdog line after what the log holds and ends the
// process at once with status 1, without its quit.
class Backstop {
public:
    Backstop() = default;
    Backstop(const Backstop&) = delete;
    Backstop& operator=(const Backstop&) = delete;
    ~Backstop() {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mStop = true;
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
    }

    void Start(Watchdog::Clock::duration grace, std::string line) {
        mGrace = grace;
        mLine = std::move(line);
        mThread = std::thread([this] { Run(); });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> guard(mLock);
        while (!mStop) {
            const Watchdog::Clock::time_point deadline = gWatchdog.Deadline();
            if (deadline == Watchdog::Clock::time_point::max()) {
                mWake.wait_for(guard, mGrace);  // not armed yet
                continue;
            }
            const Watchdog::Clock::time_point end = deadline + mGrace;
            if (Watchdog::Clock::now() < end) {
                // The frames arm a later deadline meanwhile: looked at again when this one is due.
                mWake.wait_until(guard, end);
                continue;
            }
            // Under the output's lock to the end, so nothing comes after the line.
            flockfile(stdout);
            std::fflush(stdout);
            std::fputs(mLine.c_str(), stdout);
            std::fflush(stdout);
            std::_Exit(1);
        }
    }

    Watchdog::Clock::duration mGrace{};
    std::string mLine;
    std::mutex mLock;
    std::condition_variable mWake;
    bool mStop = false;
    std::thread mThread;
};

void SetUpWatchdog(const Options& o, Backstop& backstop) {
    if (o.limit.empty()) return;
    const int fps = o.fps > 0 ? o.fps : quillon::GameGlobal::FPS;
    const double limit = o.seconds >= 0 ? o.seconds : static_cast<double>(o.frames) / fps;
    gWatchdog.budget = std::chrono::duration_cast<Watchdog::Clock::duration>(
        std::chrono::duration<double>(std::max(limit, kMinFrameSeconds)));
    gWatchdog.message = "watchdog: a frame ran past the limit " + o.limit;
    bridge::ScriptStateManager::SetWatchdog(CheckWatchdog);
    backstop.Start(std::chrono::seconds(kBackstopSeconds),
                   std::string(engine::Debug::LevelName(engine::LogType::Error)) + ": " + gWatchdog.message + "\n");
}

// The last line of a run that failed: what failed, one line.
int Failed(const std::string& what) {
    engine::Debug::DeliverQueued();
    engine::Debug::LogError(what.substr(0, what.find('\n')));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    namespace fs = std::filesystem;

    // Flushed line by line: a log file holds every line up to a hang, a kill or an abort.
    engine::Debug::SetSink([](engine::LogType type, std::string_view text) {
        std::cout << engine::Debug::LevelName(type) << ": " << text << '\n' << std::flush;
    });
    quillon::FWDebugUtil::EnableLog = options.log;

    // Made before the player so that it watches until the player has gone.
    Backstop backstop;
    engine::Player::Options playerOptions;
    playerOptions.steppedClock = options.fps > 0;
    engine::Player player(playerOptions);
    // A stepped run is deterministic: reads finish on a frame the clock decides, not the threads.
    quillon::AssetBundleWorker::mSettleReads = playerOptions.steppedClock;
    // Templates in content name the toolkit's, the UI framework's, the board's and the puzzle's components.
    toolkit::Toolkit::RegisterClasses();
    quillon::OrlUI2DParent::RegisterClasses();
    quillon::ScrollClasses::Register();
    quillon::PuzzleClasses::Register();

    const std::string appDir = options.app.empty() ? fs::current_path().string() : fs::absolute(options.app).string();
    const std::string dataDir = options.data.empty() ? DefaultDataFolder() : fs::absolute(options.data).string();
    std::error_code ec;
    if (!fs::is_directory(appDir + "/base.apk", ec)) {
        return Failed("start failed: no application package " + appDir + "/base.apk");
    }
    if (!options.resources.empty() && !fs::is_directory(options.resources, ec)) {
        return Failed("start failed: no resources folder " + options.resources);
    }
    ec.clear();
    fs::create_directories(dataDir, ec);
    if (ec) return Failed("start failed: cannot create the data folder " + dataDir + ": " + ec.message());
    engine::Application::set_dataPath(appDir + "/data");
    engine::Application::set_persistentDataPath(dataDir);
    if (!options.resources.empty()) engine::Application::set_resourcesPath(fs::absolute(options.resources).string());
    SetUpWatchdog(options, backstop);

    engine::Settings::Load(appDir + "/base.apk");
    for (const auto& [name, value] : options.settings) engine::Settings::Override(name, value);
    quillon::GameGlobal::ApplySettings();

    // The first scene: one root object whose mode comes from the scene data.
    engine::GameObject* root = engine::GameObject::Create("GameApp");
    root->SetActive(false);
    root->AddComponent<quillon::GameApp>()->gamePlay = options.mode;
    root->SetActive(true);
    engine::GameObject::Create("StartPanel")->AddComponent<StartPanel>();

    // The game goes on after a failed start as far as it can; the run does not.
    player.AddFrameService([&player] {
        if (!quillon::GameApp::mStartFailure.empty()) player.RequestQuit();
    });
    auto beforeFrame = [&](int frame) {
        gWatchdog.Arm();
        auto range = options.keys.equal_range(frame);
        for (auto it = range.first; it != range.second; ++it) engine::Input::InjectKeyDown(it->second);
        auto pointer = options.pointer.equal_range(frame);
        for (auto it = pointer.first; it != pointer.second; ++it) it->second();
    };
    // --play: once the load sequence has finished, the level runner takes the playing screen.
    std::optional<quillon::LevelRunner> runner;
    std::string playFailure;
    if (!options.play.empty()) {
        runner.emplace(quillon::LevelRunner::Options{options.play, *options.level, *options.seed, *options.shots, options.fps});
    }
    bool runnerStarted = false;
    auto afterFrame = [&] {
        if (!runner || !quillon::GameGlobal::IsAppStarted || !quillon::GameApp::mStartFailure.empty()) return;
        if (!runnerStarted) {
            runnerStarted = true;
            if (!runner->Start(playFailure)) player.RequestQuit();
            return;
        }
        runner->Step();
        if (runner->done()) player.RequestQuit();
    };
    if (options.fps > 0) {
        const float dt = 1.0f / static_cast<float>(options.fps);
        int maxFrames = options.frames;
        if (options.seconds >= 0) maxFrames = static_cast<int>(options.seconds * options.fps + 0.5);
        for (int i = 0; (maxFrames < 0 || i < maxFrames) && !player.quitRequested(); ++i) {
            beforeFrame(player.frame() + 1);
            player.Step(dt);
            afterFrame();
        }
    } else {
        player.Run(options.frames, options.seconds, beforeFrame);
    }
    // Read while the level's screen still stands.
    const std::string report = runner ? runner->Report(options.events) : std::string();
    const bool levelEnded = runner && runner->result() != quillon::LevelRunner::Result::Unfinished;
    gWatchdog.Arm();
    player.Quit();
    if (gWatchdog.fired) return Failed(gWatchdog.message);
    if (!quillon::GameApp::mStartFailure.empty()) return Failed("start failed: " + quillon::GameApp::mStartFailure);
    if (!playFailure.empty()) return Failed("start failed: " + playFailure);
    if (runner) {
        engine::Debug::DeliverQueued();
        std::cout << report << std::flush;
        return levelEnded ? 0 : kUnfinished;
    }
    return 0;
}
