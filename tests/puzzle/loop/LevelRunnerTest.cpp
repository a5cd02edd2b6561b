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
//   --shots "90,60,120" --events
// and copy the result lines and the exit status here.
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
    };
    for (const auto& c : cases) {
        const Outcome run = Play({"--play", "sample", "--level", c.level, "--seed", "1", "--shots", c.shots});
        EXPECT_EQ(run.status, c.status) << c.level << "\n" << run.out << run.err;
        EXPECT_EQ(FromLine(run.out, "result "), c.report) << c.level;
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
    const std::vector<float> shots{62, 62, 158, 14};
    const std::string first = Replay(4, shots);
    EXPECT_NE(first.find("result cleared\nevents c81e3b55"), std::string::npos) << first;
    EXPECT_EQ(Replay(4, shots), first);

    ASSERT_EQ(RunScript("BubblePuzzle.ClearBubbleBoard()"), "");
    Frames(120);  // pops and flights still running end
    // The last shot landed on the board, which the clear recycled; the next level load forgets it.
    puzzle->moveShooter = nullptr;
    const quillon::PrefabPoolCounts counts = Counts(quillon::BubbleWidget::kTemplate);
    EXPECT_GT(counts.spawns, 0);
    EXPECT_EQ(counts.spawns - counts.recycles, HeldShooters(*puzzle));
}

}  // namespace
