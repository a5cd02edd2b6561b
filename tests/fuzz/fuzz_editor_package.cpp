// Arbitrary text as a level package opened in the level editor: each of its first levels
// is placed on the editor board (cells off the 10 × 100 board are skipped), collected
// back, and saved into the package, whose file goes to the board world's temporary data
// folder; the file must read back as the package in memory. Nothing may read outside a
// layer or a list; the sanitizers watch. One board world serves every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/JsonHelper.h"
#include "meta/DoraraDezozid.h"
#include "puzzle/board/BubbleData.h"
#include "puzzle/board/BubbleGlobal.h"
#include "support/BoardWorld.h"
#include "support/LastingWorld.h"

namespace {

constexpr size_t kMaxText = 1u << 16;
constexpr size_t kMaxLevels = 4;

struct Editor {
    testsupport::BoardWorld& world;
    quillon::DoraraDezozid editor;
};

Editor& World() {
    static Editor* made = [] {
        auto* e = new Editor{testsupport::LastingWorld<testsupport::BoardWorld>(), {}};
        e->editor.editCtrl = e->world.board;
        e->editor.Init();
        return e;
    }();
    return *made;
}

bool OnBoard(const quillon::BubbleData::Bubble& cell) { return cell.x >= 0 && cell.x < 10 && cell.y >= 0 && cell.y < 100; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxText) return 0;
    Editor& e = World();
    quillon::BubbleData::LevelList levels;
    try {
        levels = quillon::BubbleData::Json::Deserialize(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    quillon::BubbleGlobal::Reset();
    for (size_t i = 0; i < levels.size() && i < kMaxLevels; ++i) {
        e.world.board->Init();
        e.editor.LoadLevel(levels[i].get());
        auto level = std::make_shared<quillon::BubbleData::LEVEL>(*levels[i]);
        level->bubbles = e.editor.GetBubbles();
        level->covers = e.editor.GetCovers();
        level->creators = e.editor.GetCreators();
        for (const auto& cells : {level->bubbles, level->covers, level->creators}) {
            for (const auto& cell : cells) {
                if (!cell || !OnBoard(*cell)) __builtin_trap();
            }
        }
        quillon::DoraraDezozid::Save(level, -1, false);
    }
    if (!quillon::BubbleGlobal::GetLevels().empty()) {
        const std::string saved = quillon::JsonHelper::Serialize(quillon::BubbleGlobal::GetLevels(), true);
        quillon::BubbleGlobal::LoadPackage(quillon::BubbleGlobal::mPackageName);
        if (quillon::JsonHelper::Serialize(quillon::BubbleGlobal::GetLevels(), true) != saved) __builtin_trap();
    }
    e.world.board->Init();
    e.world.Frames(1);
    e.world.log.Clear();
    return 0;
}
