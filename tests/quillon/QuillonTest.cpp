// Runs the built `quillon` program on copies of the sample content, as a user would:
// broken content, endless scripts, bad options and an unwritable data folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../host/PackageFixture.h"
#include "engine/AssetBundleLayout.h"
#include "support/SourceTree.h"

namespace {

namespace fs = std::filesystem;
using hosttest::TempDir;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

fs::path BinaryDir() {
    if (const char* dir = std::getenv("QUILLON_BINARY_DIR")) return dir;
    // Run by hand: the test program sits in <build>/tests.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

fs::path SourceDir() {
    return testsupport::SourceDir();
}

struct Result {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    bool timedOut = false;
    std::string output;  // both streams

    std::string LastLine() const {
        const size_t end = output.find_last_not_of('\n');
        if (end == std::string::npos) return "";
        const size_t newline = output.rfind('\n', end);
        const size_t start = newline == std::string::npos ? 0 : newline + 1;
        return output.substr(start, end + 1 - start);
    }
};

class QuillonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Program())) << Program() << " is not built";
        Fresh();
    }

    static fs::path Program() { return BinaryDir() / "quillon"; }

    // New copies of the installed sample and its resources, and an empty data folder.
    void Fresh() {
        for (const fs::path& p : {app, resources, data}) fs::remove_all(p);
        fs::copy(BinaryDir() / "samples/demo", app, fs::copy_options::recursive);
        fs::copy(SourceDir() / "samples/demo/resources", resources, fs::copy_options::recursive);
        fs::create_directories(data);
    }

    void WriteScript(const std::string& relative, std::string_view text) {
        hosttest::WriteAll(resources / relative, hosttest::Bytes(text));
    }

    // Runs the program with `args` after "--app", "--resources" and "--data" of the
    // copies, reading its output until it exits, or until the output holds `until`
    // (then the program is killed), for at most `timeout`.
    Result Run(const std::vector<std::string>& args, std::string_view until = {},
               std::chrono::milliseconds timeout = 60s) {
        std::vector<std::string> all{"--app", app.string(), "--resources", resources.string(), "--data", data.string()};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(Program(), all, until, timeout);
    }

    static Result RunProgram(const fs::path& path, const std::vector<std::string>& args, std::string_view until,
                             std::chrono::milliseconds timeout) {
        Result r;
        int fds[2];
        if (::pipe(fds) != 0) return r;
        const std::string program = path.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A group of its own: what the program starts and leaves behind ends with the run.
            ::setpgid(0, 0);
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        bool killed = false;
        bool exited = false;
        int status = 0;
        for (;;) {
            if (!until.empty() && r.output.find(until) != std::string::npos) {
                ::kill(pid, SIGKILL);
                killed = true;
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ::kill(pid, SIGKILL);
                r.timedOut = killed = true;
                break;
            }
            // A child the program left running may hold the pipe open after the program
            // has ended: its end is looked for between reads too.
            pollfd p{fds[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100)));
            if (ready == 0) {
                if (exited) break;  // ended, and everything it wrote is read
                exited = ::waitpid(pid, &status, WNOHANG) == pid;
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n <= 0) break;
            r.output.append(chunk, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (!exited) ::waitpid(pid, &status, 0);
        ::kill(-pid, SIGKILL);
        if (!killed && WIFEXITED(status)) r.status = WEXITSTATUS(status);
        return r;
    }

    TempDir dir{"quillon"};
    fs::path app = dir.path() / "app";
    fs::path resources = dir.path() / "resources";
    fs::path data = dir.path() / "data";
    fs::path package = app / "base.apk/assets/base.lumo3";
};

constexpr const char* kEndlessMain =
    "function Main()\n"
    "    print('[LUA] before the loop')\n"
    "    while true do end\n"
    "end\n";

TEST_F(QuillonTest, StartThatFailsEndsWithStatusOneAndSaysWhat) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        const char* lastLine;  // null: a normal run
    };
    const Case cases[] = {
        {"nothing wrong", [] {}, nullptr},
        {"no resources folder", [&] { fs::remove_all(resources); }, "no resources folder"},
        {"no application package", [&] { fs::remove_all(app); }, "no application package"},
        {"System.Global raises", [&] { WriteScript("lua/base/System/Global.bytes", "error('broken global')"); },
         "System.Global:1: broken global"},
        {"System.Main raises", [&] { WriteScript("lua/base/System/Main.bytes", "function Main() error('no') end"); },
         "System.Main:1: no"},
        {"System.Main without Main", [&] { WriteScript("lua/base/System/Main.bytes", "x = 1"); },
         "the global function 'Main' is missing"},
        {"base.lumo3 missing", [&] { fs::remove(package); }, "the shipped package base.lumo3 does not open"},
        {"base.lumo3 truncated", [&] { fs::resize_file(package, 100); }, "the shipped package base.lumo3 does not open"},
        {"base.lumo3 corrupt", [&] { hosttest::WriteAll(package, hosttest::Bytes("not a package at all")); },
         "the shipped package base.lumo3 does not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        c.breakIt();
        const Result r = Run({"--frames", "30", "--fps", "60"});
        if (!c.lastLine) {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_THAT(r.output, HasSubstr("GameAppLoad: total time"));
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_THAT(r.LastLine(), StartsWith("error: start failed: "));
        EXPECT_THAT(r.LastLine(), HasSubstr(c.lastLine));
    }
}

TEST_F(QuillonTest, ARunThatEndsDuringTheStartQuitsCleanly) {
    // The load sequence and the table load are still running at the quit: what they hold
    // goes back before the statics do (the sanitizer build reports any fault at exit).
    const std::vector<std::string> cases[] = {{"--frames", "4", "--fps", "60"}, {"--seconds", "0.055"}};
    for (const std::vector<std::string>& limit : cases) {
        SCOPED_TRACE(::testing::PrintToString(limit));
        Fresh();
        const Result r = Run(limit);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("Sanitizer")));
    }
}

TEST_F(QuillonTest, AFrameThatRunsPastTheLimitEndsTheRun) {
    struct Case {
        const char* what;
        const char* script;
        std::string_view code;
        std::vector<std::string> limit;
    };
    const Case cases[] = {
        {"Main on the stepped clock", "lua/base/System/Main.bytes", kEndlessMain, {"--frames", "30", "--fps", "60"}},
        {"the ticker on the real clock", "lua/src/appload.bytes",
         "function Load() Quillon.AppLoad_SetTicker(function() while true do end end) end", {"--seconds", "0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        WriteScript(c.script, c.code);
        const Result r = Run(c.limit, {}, 30s);
        EXPECT_FALSE(r.timedOut) << r.output;
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(r.LastLine(), "error: watchdog: a frame ran past the limit " + c.limit[0] + " " + c.limit[1]);
    }
}

// Scripts the count hook cannot stop: each ends at the backstop, a few seconds past the
// frame's deadline, or, when its call returns sooner, before the next frame, with the
// watchdog line and status 1. One program run a case, so
// that the runs go side by side.
struct Unstoppable {
    const char* name;
    const char* main;  // the body of Main
};

void PrintTo(const Unstoppable& u, std::ostream* os) { *os << u.name; }

class QuillonBackstopTest : public QuillonTest, public ::testing::WithParamInterface<Unstoppable> {};

TEST_P(QuillonBackstopTest, AScriptTheCountHookCannotStopEndsAtTheBackstop) {
    WriteScript("lua/base/System/Main.bytes", std::string("function Main()\n    ") + GetParam().main + "\nend\n");
    const Result r = Run({"--seconds", "0.1"}, {}, 30s);
    EXPECT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.LastLine(), "error: watchdog: a frame ran past the limit --seconds 0.1");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, QuillonBackstopTest,
    ::testing::Values(
        // The hook's own error runs the handler with hooks off.
        Unstoppable{"LoopingMessageHandler", "xpcall(function() while true do end end, function() while true do end end)"},
        Unstoppable{"HookRemoved", "debug.sethook() while true do end"},
        Unstoppable{"BacktrackingFind", "string.find(string.rep('a', 5000), '.-.-.-.-b')"},
        Unstoppable{"HugeRepeat", "string.rep('x', 6e8)"},
        Unstoppable{"Command", "os.execute('sleep 12')"}),
    [](const ::testing::TestParamInfo<Unstoppable>& info) { return std::string(info.param.name); });

TEST_F(QuillonTest, AnEndlessUpdateScriptEndsAtTheLimitToo) {
    // The sample's update screen with a script that never returns; it runs in the
    // updater's own script state, not the main one.
    const std::vector<uint8_t> screen = hosttest::ReadAll(SourceDir() / "samples/demo/update/GameUpdater.prefab");
    const std::string_view script = "while true do end";
    std::vector<uint8_t> bundle;
    std::string error;
    ASSERT_TRUE(engine::AssetBundleLayout::Encode(
        {{engine::AssetKind::ObjectTemplate, "GameUpdater.prefab", screen},
         {engine::AssetKind::TextAsset, "updateScript",
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(script.data()), script.size())}},
        bundle, error))
        << error;
    hosttest::WriteAll(app / "base.apk/assets/game_update.bytes", bundle);
    const Result r = Run({"--mode", "updater", "--frames", "30", "--fps", "60"}, {}, 30s);
    EXPECT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.LastLine(), "error: watchdog: a frame ran past the limit --frames 30");
}

TEST_F(QuillonTest, LogLinesReachARedirectedOutputWhileTheProcessHangs) {
    // No limit: nothing ends the loop, and the test kills the program once the line
    // logged just before it has come through the pipe.
    WriteScript("lua/base/System/Main.bytes", kEndlessMain);
    const Result r = Run({}, "[LUA] before the loop", 30s);
    EXPECT_FALSE(r.timedOut) << "lines stayed in the program's buffer:\n" << r.output;
    EXPECT_THAT(r.output, HasSubstr("info: GameApp Awake\n"));
}

TEST_F(QuillonTest, BadOptionsEndWithStatusTwo) {
    const std::vector<std::string> cases[] = {
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--seconds", "-1"},
        {"--seconds", "1e300"},
        {"--seconds", "100000000", "--fps", "1000"},
        {"--fps", "1000", "--seconds", "100000000"},
        {"--frames", "x"},
        {"--frames", "3", "--seconds", "1"},
        {"--fps", "0"},
        {"--no-such-option"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::vector<std::string> all{"--mode", "browse"};
        all.insert(all.end(), args.begin(), args.end());
        const Result r = Run(all, {}, 20s);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_THAT(r.output, HasSubstr("usage: quillon"));
    }
}

TEST_F(QuillonTest, FoldersThatCannotBeMadeAreLeftOutAndTheShippedContentLoads) {
    // Files where the folders belong, so that no user, root included, can make them.
    for (const char* name : {"update", "vers", "CACHE"}) hosttest::WriteAll(data / name, {});
    const Result r = Run({"--frames", "30", "--fps", "60"});
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* name : {"update/", "vers/", "CACHE/"}) {
        EXPECT_THAT(r.output, HasSubstr("cannot make folder " + (data / name).string())) << name;
    }
    EXPECT_THAT(r.output, HasSubstr("load inner lumo3 : base.lumo3"));
    EXPECT_THAT(r.output, ::testing::Not(HasSubstr("Commit null")));
    EXPECT_THAT(r.output, HasSubstr("GameAppLoad: total time"));
}

// The build bundles every template of the sample and every companion it may name, each
// as its own entry under its logical name.
TEST_F(QuillonTest, TheSamplePackageHoldsEveryTemplateAndCompanionByItsLogicalName) {
    const Result r = RunProgram(BinaryDir() / "tools/lumo3", {"list", package.string()}, {}, 60s);
    ASSERT_EQ(r.status, 0) << r.output;
    const fs::path templates = SourceDir() / "samples/demo/templates";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(templates)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".prefab" && extension != ".controller" &&
                                         extension != ".mat" && extension != ".tex")) {
            continue;
        }
        ++files;
        const fs::path relative = entry.path().lexically_relative(templates);
        const std::string name = (relative.parent_path() / relative.stem()).generic_string();
        const size_t at = r.output.find("\t" + name + "\n");
        ASSERT_NE(at, std::string::npos) << name << " is not in the package:\n" << r.output;
        const size_t start = r.output.rfind('\n', at);
        const std::string line = r.output.substr(start == std::string::npos ? 0 : start + 1, at - start);
        EXPECT_THAT(line, HasSubstr("\tAssetBundle\t")) << line;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
