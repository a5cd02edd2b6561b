// Arbitrary package text through the package reader, then every level it gives played on
// the playing screen: "LoadLevel" of its number, 120 frames with the turn pump started,
// one landed shot parked half-way, and "ClearBubbleBoard". Nothing may crash or read
// outside a table; after each level every pooled view but the held shooters is back in the pool. One
// puzzle world serves every input.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "data/JsonHelper.h"
#include "puzzle/board/BubbleData.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "support/LastingWorld.h"
#include "support/PuzzleWorld.h"

namespace {

constexpr size_t kMaxText = 1u << 14;
constexpr size_t kMaxLevels = 4;
constexpr size_t kMaxRecords = 400;
constexpr int kFrames = 120;

// Plays levels 1 to `count` of the loaded package.
void PlayLevels(testsupport::PuzzleWorld& world, size_t count) {
    quillon::BubblePuzzle* puzzle = world.puzzle;
    for (size_t i = 1; i <= count; ++i) {
        if (!world.RunScript("BubblePuzzle.LoadLevel(" + std::to_string(i) + ")").empty()) __builtin_trap();
        if (!world.RunScript("BubblePuzzle.ClickGameStart()").empty()) __builtin_trap();
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame == kFrames / 2 && puzzle->mShooterState == quillon::BubblePuzzle::ShooterState::Stay) {
                puzzle->Park();
            }
            world.Frames(1);
        }
        if (!world.RunScript("BubblePuzzle.ClearBubbleBoard()").empty()) __builtin_trap();
        world.Frames(kFrames);  // pops and flights still running end
        // Every view is back in the pool but the shooters the controller still holds.
        const quillon::PrefabPoolCounts counts = world.Counts(quillon::BubbleWidget::kTemplate);
        if (counts.spawns - counts.recycles != testsupport::PuzzleWorld::HeldShooters(*puzzle)) __builtin_trap();
    }
}

testsupport::PuzzleWorld& World() { return testsupport::LastingWorld<testsupport::PuzzleWorld>(); }

}  // namespace

// The engine keeps the frames of ended routines on free lists whose links lie in poisoned
// memory (a use after the end is still reported); the leak check must follow them.
extern "C" const char* __lsan_default_options() { return "use_poisoned=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxText) return 0;
    quillon::BubbleData::LevelList levels;
    try {
        levels = quillon::BubbleData::Json::Deserialize(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    if (levels.size() > kMaxLevels) levels.resize(kMaxLevels);
    for (const auto& level : levels) {
        // Big boards only cost time: the reader and the board are fuzzed on their own.
        if (level && level->bubbles.size() + level->covers.size() + level->creators.size() > kMaxRecords) return 0;
    }
    testsupport::PuzzleWorld& world = World();
    const size_t count = levels.size();
    testsupport::PuzzleWorld::SetPackage(std::move(levels));
    PlayLevels(world, count);
    return 0;
}
