/*
 * Brings the playing screen up on top of the board world without a game start, and takes it down
 * again. Build goes in dependency order: board world, script files, defines and level package,
 * script host, touch and UI camera, then the screen's template, whose controller supplies the
 * board. Much of what it sets is process-wide static state, so Shutdown has to undo it before
 * another world is built. The level helpers are static and feed the shared package, which a test
 * may replace at any point before it loads a level.
 */
#include "support/PuzzleWorld.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/GameApp.h"
#include "app/GameAppLoad.h"
#include "app/GameDefine.h"
#include "data/MBInfoMgr.h"
#include "engine/Input.h"
#include "engine/ObjectTemplate.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/CrossBoard.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LuaRun.h"
#include "ui/OrlUI2DParent.h"
#include "ui/OrlUIPrefs.h"
#include "ui/TouchInputProvider.h"

namespace testsupport {
namespace fs = std::filesystem;
namespace {

// The start-up scripts of the main script state and its module list.
constexpr std::pair<std::string_view, std::string_view> kScripts[] = {
    {"lua/base/System/Global.bytes", "function traceback(msg) return debug.traceback(msg, 2) end\n"},
    {"lua/base/System/Main.bytes", "function Main() end\n"},
    {"lua/src/module.bytes", R"({"lua_core": {"files": ["lua/src/lua_core"]}})"},
    {"lua/src/lua_core.bytes", "coreLoaded = true\n"},
};

// Define rows in id order, as the table holds them.
constexpr std::pair<int, std::string_view> kDefines[] = {
    {quillon::BubblePuzzle::kWarningDefine, "5"},
    {quillon::BubblePuzzle::kKeyCapDefine, "3"},
    {529, "30"},
    {530, "25"},
};

// A folder that cannot be made is not reported by itself: the stream then fails to open, and the
// check on `out` catches it.
bool WriteFile(const fs::path& file, std::string_view text, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) error = "cannot write " + file.string();
    return static_cast<bool>(out);
}

void FillDefines() {
    auto& view = quillon::mb_data_define::GetView();
    view.Reset(static_cast<int>(std::size(kDefines)));
    for (const auto& [id, value] : kDefines) {
        auto row = std::make_unique<quillon::mb_data_define>();
        row->id = id;
        row->value = quillon::MBString(std::string(value));
        view.Add(std::move(row));
    }
    // Comes after the rows are in, because the values derived from them are worked out here.
    quillon::GameDefine::OnGameStart();
}

}  // namespace

// Stops at the first failure with `error` set and does not undo the earlier steps; that is left to
// Shutdown.
bool PuzzleWorld::Build(const PuzzleOptions& options, std::string& error) {
    Options boardOptions;
    boardOptions.seed = options.seed;
    // The base world leaves out its own board and first frame: the board comes with the screen
    // below, and laying out makes sense only once it is there.
    boardOptions.layout = false;
    boardOptions.board = false;
    if (!BoardWorld::Build(boardOptions, error)) return false;
    // The files must be on disk before the script host starts further down.
    for (const auto& [name, text] : kScripts) {
        if (!WriteFile(resources() / name, text, error)) return false;
    }
    FillDefines();
    SetPackage({ColorLevel(20, 3)});

    // The script host, as the load sequence starts it.
    mAppRoot = engine::GameObject::Create("GameApp");
    auto* app = mAppRoot->AddComponent<quillon::GameApp>();
    // Develop holds only while Init runs; the screen created below finds Browse.
    app->gamePlay = quillon::GameChoose::Develop;
    quillon::LuaToAddonMgr::Init();
    app->gamePlay = quillon::GameChoose::Browse;
    L = quillon::LuaToAddonMgr::m_L;
    if (!L) {
        error = "the script host did not start";
        return false;
    }
    // The root object seeds the stream from the clock; a level must replay.
    engine::Random::InitState(options.seed);

    // The touch dispatcher and the UI camera, as the load sequence and the UI root set them.
    quillon::TouchInputProvider::Init();
    // Set before the screen is instantiated, so that its components can already find the camera as
    // they wake.
    quillon::OrlUI2DParent::UICamera = ui.camera;

    engine::ObjectTemplate* screenTemplate = samples.Template(kScreen);
    if (!screenTemplate) {
        error = "no template " + std::string(kScreen);
        return false;
    }
    screen = screenTemplate->Instantiate(ui.panel ? ui.panel->gameObject() : ui.ui);
    puzzle = screen ? screen->GetComponent<quillon::BubblePuzzle>() : nullptr;
    if (!puzzle || !puzzle->grid) {
        error = "the playing screen has no controller or board";
        return false;
    }
    // These inherited members are filled by hand, since the base build skipped its board. They
    // only borrow objects of the screen and must not be used after it is destroyed.
    board = puzzle->grid.get();
    container = quillon::OrlUIPrefs::GO_FindCall_X(screen, "Container");
    sticker = container ? container->GetComponent<quillon::StretchedSticker>() : nullptr;
    topMarker = quillon::OrlUIPrefs::GO_FindCall_X(container, "TopPosition");
    bottomMarker = quillon::OrlUIPrefs::GO_FindCall_X(container, "BottomPosition");
    topSticker = board->TopSticker.get();
    // With `layout` off, the caller runs the first frame and can look at the board before it.
    if (options.layout) Frames(1);
    return true;
}

// The check lets the destructor call this on a world that was never built.
void PuzzleWorld::Shutdown() {
    if (!built()) return;
    if (screen) {
        engine::Object::Destroy(screen);
        // The frame lets the destruction take effect while the package, defines and script host
        // are still there.
        if (player) Frames(1);
    }
    screen = nullptr;
    puzzle = nullptr;
    engine::Time::setTimeScale(1);
    quillon::BubbleGlobal::Reset();
    quillon::mb_data_define::GetView().Reset(0);
    quillon::GameDefine::Reset();
    quillon::OrlUI2DParent::Clear();
    quillon::OrlUI2DParent::ParentCanvas.reset();
    quillon::OrlUI2DParent::UICamera.reset();
    // The object is reached through instance(), so it is fetched before Reset forgets it.
    if (quillon::TouchInputProvider* provider = quillon::TouchInputProvider::instance()) {
        engine::Object::Destroy(provider->gameObject());
    }
    quillon::TouchInputProvider::Reset();
    engine::Input::Reset();
    quillon::GameAppLoad::Reset();
    quillon::LuaToAddonMgr::Reset();
    // The state is gone after the reset; with null here, RunScript and Eval answer "no script
    // host" instead of using it.
    L = nullptr;
    mAppRoot = nullptr;
    quillon::BubblePuzzle::array3 = {};
    // Last, because the steps above still need the engine.
    BoardWorld::Shutdown();
}

PuzzleWorld::LevelPtr PuzzleWorld::ColorLevel(int32_t moveCount, int32_t rows) {
    auto level = std::make_shared<quillon::BubbleData::LEVEL>();
    level->boardCondition.color = {0, 1, 2};
    level->boardCondition.starScore = {100, 200, 300};
    level->boardCondition.moveCount = moveCount;
    // Colours run diagonally: with three rows the first record is x = 0, y = 2 in colour (0 + 2) %
    // 3 = 2, the next is colour 0. Zero rows give a level without bubbles.
    for (int32_t y = rows - 1; y >= 0; --y) {
        for (int32_t x = 0; x < quillon::CrossBoard::kBoardWidth - 1; ++x) {
            AddBubble(*level, quillon::BubbleType::Normal, (x + y) % 3, x, y);
        }
    }
    return level;
}

void PuzzleWorld::SetPackage(std::vector<LevelPtr> levels) {
    auto package = std::make_shared<quillon::BubbleData::PACKAGE>();
    package->levels = std::move(levels);
    // Each level's number becomes its index, written into the shared level itself, so a level put
    // into a second package is renumbered there. Null entries stay as gaps.
    for (int32_t i = 0; i < package->GetCount(); ++i) {
        if (package->levels[static_cast<size_t>(i)]) package->levels[static_cast<size_t>(i)]->num = i;
    }
    quillon::BubbleGlobal::mPackage = std::move(package);
}

void PuzzleWorld::AddBubble(quillon::BubbleData::LEVEL& level, int32_t t, int32_t c, int32_t x, int32_t y) {
    level.bubbles.push_back(Record(t, c, x, y));
}

int64_t PuzzleWorld::HeldShooters(const quillon::BubblePuzzle& puzzle) {
    const quillon::BubbleWidget* held[] = {puzzle.mShooter.get(), puzzle.mNextShooter.get(),
                                           puzzle.mThirdShooter.get(), puzzle.mItemShooter.get(),
                                           puzzle.moveShooter.get()};
    int64_t count = 0;
    for (size_t i = 0; i < std::size(held); ++i) {
        // A view may sit in two slots at once. It counts only where no earlier slot holds it: {A,
        // B, null, null, A} gives 2.
        if (held[i] && std::find(held, held + i, held[i]) == held + i) ++count;
    }
    return count;
}

std::string PuzzleWorld::RunScript(const std::string& code) const { return L ? RunLua(L, code) : "no script host"; }

std::string PuzzleWorld::Eval(const std::string& expr) const { return L ? EvalLua(L, expr) : "no script host"; }

}  // namespace testsupport
