// The headless level runner: how event values are written, the sample levels played by the
// built program with their pinned seeds and shots, its exit statuses, and replays in one
// process on the playing screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FWArg.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/loop/FingerTutorial.h"
#include "puzzle/loop/LevelRunner.h"
#include "support/PuzzleScope.h"
#include "support/Program.h"
#include "support/SourceTree.h"

namespace {

namespace fs = std::filesystem;
using quillon::FWArg;
using quillon::LevelRunner;

TEST(LevelRunnerValueTest, EachKindIsWrittenAsTheLinesHoldIt) {
    const std::string text = "BOMB";
    const struct {
        FWArg value;
        const char* expected;
    } cases[] = {
        {FWArg(nullptr), "nil"},
        {FWArg(true), "true"},
        {FWArg(false), "false"},
        {FWArg(-3), "-3"},
        {FWArg(4000000000u), "4000000000"},
        {FWArg(0.55f), "0.550000012"},
        {FWArg(0.1), "0.10000000000000001"},
        {FWArg(text), "BOMB"},
    };
    for (const auto& c : cases) {
        std::string out;
        LevelRunner::AppendValue(out, c.value);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(LevelRunnerValueTest, ShotListsTakeAnglesFromTenToOneHundredSeventy) {
    std::vector<float> shots;
    EXPECT_TRUE(LevelRunner::ParseShots("90,62.5,10,170", shots));
    EXPECT_EQ(shots, (std::vector<float>{90, 62.5f, 10, 170}));
    for (const char* bad : {"", "90,x", "90,", ",90", "9", "171", "90 ", "nan", "1e9"}) {
        EXPECT_FALSE(LevelRunner::ParseShots(bad, shots)) << bad;
    }
}

// ---- The built program -------------------------------------------------------------------

using testsupport::BinaryDir;
using testsupport::FromLine;
using Outcome = testsupport::ProgramOutcome;

class LevelRunnerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = fs::temp_directory_path() / ("quillon-runner-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "data");
        ASSERT_TRUE(fs::exists(BinaryDir() / "quillon"));
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // The program on the installed sample with `args`, its two streams read apart.
    Outcome Play(const std::vector<std::string>& args) const {
        return testsupport::RunProgram(mFolder / "data", mFolder, args);
    }

    fs::path mFolder;
};

// Pinned with what the event stream gives today. To re-pin after a change of the stream, run
//   make play RUN_ARGS= (level 4), or build/default/quillon --app build/default/samples/demo
//   --resources samples/demo/resources --log off --play sample --level 5 --seed 1
//   --shots "90,60,120" --events (level 6 likewise with its shots below)
// and copy the result lines and the exit status here, and the changed hash prefixes into
// the replay test at the end of this file.
TEST_F(LevelRunnerProgramTest, SampleLevelsGiveTheirPinnedResults) {
    const struct {
        const char* level;
        const char* shots;
        int status;
        const char* report;
    } cases[] = {
        {"4", "62,62,158,14", 0,
         "result cleared\n"
         "events c81e3b55a527ce016428abcfd65fa1f5b4d6ec4db541e1a6b8c5718b4d42ca6c\n"
         "score 14410\nstars 3\nframes 807\n"},
        {"5", "90,60,120", 0,
         "result failed\n"
         "events fe4e00f8980958ff71d48d23a59a1f38fda2ce950d15e9da05e13bd3b2e716e0\n"
         "score 0\nstars 0\nframes 229\n"},
        {"6", "86,86,158,98,152,80,20,86,80,164", 0,
         "result failed\n"
         "events 5b892487ef1b0318f361b94d6670a0782eb9cddebdc2dab2d135b8ff3866d35d\n"
         "score 1080\nstars 3\nframes 810\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Play({"--play", "sample", "--level", c.level, "--seed", "1", "--shots", c.shots});
        EXPECT_EQ(run.status, c.status) << c.level << "\n" << run.out << run.err;
        EXPECT_EQ(FromLine(run.out, "result "), c.report) << c.level;
    }
}

// The tutorial levels: each offers its step at the start, the runner opens the overlay and
// taps it, and the level plays on to its clear. Pinned and re-pinned as above, with
// --level 1, 2 or 3 and the shots below.
TEST_F(LevelRunnerProgramTest, TutorialLevelsPlayThroughTheirStepToTheEnd) {
    const struct {
        const char* level;
        const char* shots;
        const char* report;
    } cases[] = {
        {"1", "92,62,104,20",
         "result cleared\n"
         "events f97c01b20f9991a2ed0aa607b5d2871afc46b763d91f567a7cc5e68fd7d4f296\n"
         "score 8920\nstars 3\nframes 632\n"},
        {"2", "104,80,98,20,56,68,152,20",
         "result cleared\n"
         "events 369819238d3f4ab197a2f81c3bc3cab11f7f80649d38b9ef11392496e4b8208d\n"
         "score 7310\nstars 3\nframes 884\n"},
        {"3", "80,92,62,86,92,74,98,98,104,20",
         "result cleared\n"
         "events b3d80afa6a43272db87fd93d88ec7b58eea2e24235b92fd5edfe8437db8aff2b\n"
         "score 8360\nstars 3\nframes 975\n"},
    };
    for (const auto& c : cases) {
        const Outcome run =
            Play({"--play", "sample", "--level", c.level, "--seed", "1", "--shots", c.shots, "--events"});
        EXPECT_EQ(run.status, 0) << c.level << "\n" << run.out << run.err;
        EXPECT_EQ(FromLine(run.out, "result "), c.report) << c.level;
        EXPECT_NE(run.out.find("80 ZANTIVO_INIT_TUTORIAL 0\n81 ZANTIVO_PUZZLE_READY 100\n81 ZANTIVO_FINGER_CLOSE\n"),
                  std::string::npos)
            << c.level << "\n" << run.out;
    }
}

TEST_F(LevelRunnerProgramTest, EventsPrintsTheLinesThatTheHashCovers) {
    const Outcome run = Play({"--play", "sample", "--level", "4", "--seed", "1", "--shots", "62", "--events"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(FromLine(run.out, "80 ").rfind("80 ZANTIVO_PUZZLE_READY 700\nresult unfinished\nevents ", 0), 0u)
        << run.out;
}

TEST_F(LevelRunnerProgramTest, ExitStatuses) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // a line the output holds
        const char* err;  // what standard error begins with
    } cases[] = {
        {{"--play", "sample", "--level", "4", "--seed", "1", "--shots", "62"}, 3, "result unfinished\n", ""},
        {{"--play", "sample", "--level", "4", "--seed", "1", "--shots", "62", "--frames", "10"}, 3,
         "result unfinished\n", ""},
        {{"--play", "sample", "--level", "0", "--seed", "1", "--shots", "90"}, 1,
         "error: start failed: level 0 is not in package sample\n", ""},
        {{"--play", "sample", "--level", "99", "--seed", "1", "--shots", "90"}, 1,
         "error: start failed: level 99 is not in package sample\n", ""},
        {{"--play", "nowhere", "--level", "1", "--seed", "1", "--shots", "90"}, 1,
         "error: start failed: no package nowhere\n", ""},
        {{"--play", "sample", "--level", "1", "--seed", "1", "--shots", "90,x"}, 2, "", "quillon: --shots"},
        {{"--play", "sample", "--seed", "1", "--shots", "90"}, 2, "", "quillon: --play needs --level"},
        {{"--play", "sample", "--level", "1", "--seed", "1", "--shots", "90", "--mode", "browse"}, 2, "",
         "quillon: --play runs the develop start"},
    };
    for (const auto& c : cases) {
        const Outcome run = Play(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[3] << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
        if (c.status == 2) {
            EXPECT_NE(run.err.find("usage: quillon"), std::string::npos);
        }
    }
}

// ---- In one process, on the playing screen -------------------------------------------------

class LevelRunnerReplayTest : public testsupport::PuzzleScope {
protected:
    void SetUp() override {
        PuzzleScope::SetUp();
        // The sample package as a built-in text resource, where the loader finds it.
        const fs::path to = resources() / "bubble-package/sample_package.json";
        fs::create_directories(to.parent_path());
        fs::copy_file(testsupport::SourceDir() / "samples/demo/content/bubble-package/sample_package.json", to,
                      fs::copy_options::overwrite_existing);
    }

    std::string Replay(int32_t level, const std::vector<float>& shots) {
        LevelRunner runner({"sample", level, 1, shots, 60});
        std::string error;
        EXPECT_TRUE(runner.Start(puzzle, error)) << error;
        for (int i = 0; i < LevelRunner::kFrameCap && !runner.done(); ++i) {
            Frames(1);
            runner.Step();
        }
        return runner.Report(true);
    }
};

TEST_F(LevelRunnerReplayTest, TwoRunsGiveOneOutputAndEveryViewGoesBackToThePool) {
    const struct {
        int32_t level;
        std::vector<float> shots;
        const char* report;  // how the output begins
    } cases[] = {
        {4, {62, 62, 158, 14}, "result cleared\nevents c81e3b55"},
        {6, {86, 86, 158, 98, 152, 80, 20, 86, 80, 164}, "result failed\nevents 5b892487"},
    };
    for (const auto& c : cases) {
        const std::string first = Replay(c.level, c.shots);
        EXPECT_NE(first.find(c.report), std::string::npos) << c.level << "\n" << first;
        EXPECT_EQ(Replay(c.level, c.shots), first) << c.level;

        ASSERT_EQ(RunScript("BubblePuzzle.ClearBubbleBoard()"), "");
        Frames(120);  // pops and flights still running end
        // The last shot landed on the board, which the clear recycled; the next level load forgets it.
        puzzle->moveShooter = nullptr;
        const quillon::PrefabPoolCounts counts = Counts(quillon::BubbleWidget::kTemplate);
        EXPECT_GT(counts.spawns, 0) << c.level;
        EXPECT_EQ(counts.spawns - counts.recycles, HeldShooters(*puzzle)) << c.level;
    }
}

TEST_F(LevelRunnerReplayTest, ATutorialLevelReplaysAndItsOverlayGoes) {
    const std::vector<float> shots{92, 62, 104, 20};
    const std::string first = Replay(1, shots);
    EXPECT_NE(first.find("result cleared\nevents f97c01b2"), std::string::npos) << first;
    EXPECT_EQ(Replay(1, shots), first);
    Frames(1);
    std::vector<quillon::FingerTutorial*> overlays;
    screen->GetComponentsInChildren(overlays, true);
    if (engine::Transform* parent = screen->transform()->parent()) {
        parent->gameObject()->GetComponentsInChildren(overlays, true);
    }
    EXPECT_TRUE(overlays.empty()) << "the runner closed the overlay as the scripts close their frame";
}

}  // namespace
