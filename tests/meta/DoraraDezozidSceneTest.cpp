// The editor scene's controller on the sample's editor scene: set-up, the palette, the
// brush keys, and the levels it opens, creates, saves, copies, pastes and test-plays
// through its script library.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "data/JsonHelper.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/LevelRunner.h"
#include "script/library/GameIndexComponent.h"
#include "support/Program.h"
#include "toolkit/Camera.h"
#include "ui/TouchInputProvider.h"
#include "toolkit/EventListener.h"
#include "toolkit/Sprite.h"
#include "toolkit/TextInput.h"
#include "toolkit/Toggle.h"
#include "ui/OrlUI2DParent.h"

namespace editortest {
namespace {

using quillon::BubbleType;
using quillon::GameIndexComponent;
using quillon::OrlUI2DParent;

// Marks a table entry whose action leaves the brush colour alone. The tests then expect the 5 that
// SetBrush gave it before the action.
constexpr int32_t kUnchanged = -1;

// The test play of the edited level: its seed, its shots and what they give.
constexpr int32_t kPlaySeed = 1;
// Five shots for the five moves typed into the level. Keep them whole numbers: the program gets
// them cast to int, so 75.5 would reach it as 75 while the runner in this process took 75.5.
constexpr std::array<float, 5> kPlayShots{90, 60, 120, 75, 105};
// Compared as one text with the in-process runner's report and with the program's output, so both
// plays have to match it to the last newline.
constexpr const char* kPlayReport =
    "result failed\n"
    "events 07282e7dcfdd2438ff4bce1a13057b4ab0cbaf102f0134bcd7fa93846469bc65\n"
    "score 40\nstars 3\nframes 315\n";

// The event lines of a runner's output, each beginning with its frame.
std::vector<std::string> EventLines(const std::string& out) {
    std::vector<std::string> events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        // Keeps a line when everything before its first space is digits. "12 NAME" has its space
        // and its first non-digit both at position 2 and stays. "score 40" has the space at 5 but
        // a non-digit at 0 and is dropped, as is a line with no space or with one at the start.
        if (space == std::string::npos || space == 0 || line.find_first_not_of("0123456789") != space) continue;
        events.push_back(line);
    }
    return events;
}

// Opens the editor scene for each test and records the events sent through OrlUI2DParent, so a
// test can act by script, key or mouse and then look at the controller, the board, the package and
// the events.
class SceneTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Registered before the scene opens, so an event sent during opening would be recorded
        // too. An event is kept as its name and its first argument, as in
        // "ZANTIVO_CREATELEVEL_TEST 1". Further arguments are dropped.
        observer = OrlUI2DParent::AddObserver([this](std::string_view name, std::span<const quillon::FWArg> args) {
            events.push_back(std::string(name) + (args.empty() ? "" : " " + std::to_string(args[0].asInt())));
        });
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use scene,
        // editor and board without checking them.
        ASSERT_TRUE(OpenScene());
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to go before the fixture does. Otherwise a
        // later event would write into a destroyed vector.
        OrlUI2DParent::RemoveObserver(observer);
        EditorTest::TearDown();
    }

    // Paths start below the scene's root. A path that leads nowhere gives null, and callers that
    // use the result directly rely on the object being there.
    engine::GameObject* Find(const std::string& path) const {
        engine::Transform* t = scene->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // The name is shared with the input class. A name in front of :: is looked up among types and
    // namespaces only, so Input::PressMouse still reaches the class from inside this fixture.
    toolkit::TextInput* Input(const std::string& name) const {
        engine::GameObject* go = Find("Panel/Palette/StarGainControl/" + name);
        return go ? go->GetComponent<toolkit::TextInput>() : nullptr;
    }
    // A click through the toolkit on the object at `path`, as a finger gives it.
    void Tap(const std::string& path) {
        // The object's world position is turned into screen pixels by the camera the editor itself
        // uses, so the tap lands where the object is drawn.
        const engine::Vector3 at =
            editor->mCreator.viewCamera->WorldToScreenPoint(Find(path)->transform()->position());
        Input::SetMousePosition({at.x, at.y});
        Input::PressMouse(0);
        // Press and release get a frame each. Without the frame between them the button would go
        // down and up before the toolkit had run once.
        Frames(1);
        Input::ReleaseMouse(0);
        Frames(1);
    }
    // Slots count from 1 as the buttons are named, while fixedBubble counts from 0. StartSprite(5)
    // therefore shows fixedBubble[4].
    std::string StartSprite(int slot) const {
        return Find("Panel/Palette/StartColorControl/ClickColor-" + std::to_string(slot))
            ->GetComponent<toolkit::Sprite>()
            ->spriteName();
    }
    // The package as a script level list would show it, from a package text.
    static void LoadPackageText(const std::string& text) {
        BubbleGlobal::mPackage->levels = quillon::BubbleData::Json::Deserialize(text);
        // The texts given here carry no num, so the levels are numbered by position, as the script
        // calls expect: script level 1 is num 0. Nothing is written to disk.
        for (size_t i = 0; i < BubbleGlobal::GetLevels().size(); ++i) {
            BubbleGlobal::GetLevels()[i]->num = static_cast<int32_t>(i);
        }
    }
    // One string for a whole level, so that two levels compare by value and a failure prints both.
    static std::string Json(const LEVEL& level) { return quillon::JsonHelper::WriteValue(level).dump(); }

    // The handle from AddObserver, needed to take the observer off again.
    int observer = 0;
    std::vector<std::string> events;
};

TEST_F(SceneTest, SetUpTakesTheSceneObjectsAndWiresEveryPaletteButton) {
    EXPECT_TRUE(board->mIsEditorBoard);
    ASSERT_TRUE(editor->mCurrentBubble);
    EXPECT_EQ(editor->mCreator.viewCamera.get(), OrlUI2DParent::UICamera->cachedCamera());
    // Setting up the scene opens no level, and editing stays off until one is open.
    EXPECT_FALSE(editor->mIsUpdateMouseEvent);
    for (int i = 0; i < 5; ++i) {
        const engine::GameObject* button = editor->mClickStartColor[static_cast<size_t>(i)].get();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->name(), "ClickColor-" + std::to_string(i + 1));
        // Names count from 1 and gameId from 0, so ClickColor-1 carries 0. The id is the button's
        // index in the start colours.
        EXPECT_EQ(button->GetComponent<GameIndexComponent>()->gameId, i);
    }
    EXPECT_EQ(editor->mRemainValue.get(), Input("RemainInput"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(editor->mStarGain[static_cast<size_t>(i)].get(), Input("StarInput-" + std::to_string(i + 1)));

    struct Case {
        const char* group;
        const char* button;
        int32_t t;
        int32_t c;
    };
    // Each row gives the brush type and colour a click must leave. The colours do not follow the
    // order of the buttons: pink is 4 and yellow 3. ClickBomb is found under two groups and gives
    // 33:0 in both, which is why a row needs its group as well.
    const Case cases[] = {
        {"ColorControl", "ClickRed", 0, 0},
        {"ColorControl", "ClickGreen", 0, 1},
        {"ColorControl", "ClickBlue", 0, 2},
        {"ColorControl", "ClickPink", 0, 4},
        {"ColorControl", "ClickYellow", 0, 3},
        {"ColorControl", "ClickOrange", 0, 5},
        {"ColorControl", "ClickCyan", 0, 6},
        {"ColorControl", "ClickRandom", 0, 99},
        {"ColorControl", "ClickFusion", 11, 0},
        {"ColorControl", "ClickColorMine", 18, 0},
        {"ColorControl", "ClickRainbow", 35, 0},
        {"ColorControl", "ClickBomb", 33, 0},
        {"ColorControl", "ClickRocket", 34, kUnchanged},
        {"GhostControl", "ClickWood", 10, 0},
        {"GhostControl", "ClickGoldkey", 6, 0},
        {"GhostControl", "ClickBomb", 33, 0},
        {"GhostControl", "ClickWaterBomb", 22, 0},
        {"GhostControl", "ClickLeaves", 19, 0},
        {"GhostControl", "ClickSpikePink", 3, 0},
        {"GhostControl", "ClickRope", 16, 0},
        {"GhostControl", "ClickWaterballoon", 32, 0},
        {"GhostControl", "ClickColorBottle", 17, 0},
        {"GhostControl", "ClickIceCube", 1, 0},
        {"GhostControl", "ClickLightning", 5, 0},
        {"GhostControl", "ClickCopy", 2, 0},
        {"GhostControl", "ClickGoldcoin", 13, 0},
        {"SpikeControl", "ClickSpikeAwake", 30, 0},
        {"SpikeControl", "ClickCloud", 9, 0},
        {"SpikeControl", "ClickMorph", 4, kUnchanged},
        {"SpikeControl", "ClickWing", 23, kUnchanged},
        {"SpikeControl", "ClickGhost", 20, kUnchanged},
        {"SpikeControl", "ClickSilverKey", 24, kUnchanged},
        {"SpikeControl", "ClickRotary", 25, 0},
        {"SpikeControl", "ClickPaperPlane", 28, 0},
        {"BossControl", "ClickBossCat", 2000, 0},
        {"BossControl", "ClickBossDog", 2001, 0},
        {"BossControl", "ClickBossSparrow", 2003, 0},
        {"BossControl", "ClickBossOwl", 2005, 0},
        {"BossControl", "ClickBossTree", 2004, 0},
        {"BossControl", "ClickBossSpider", 2008, 0},
        {"BossControl", "ClickBossSnake", 2007, 0},
        {"BossControl", "ClickBossWorm", 2002, 0},
        {"BossControl", "ClickBossFirefly", 2006, 0},
    };
    int wired = 0;
    for (const Case& c : cases) {
        engine::GameObject* button = Find(std::string("Panel/Palette/") + c.group + "/" + c.button);
        ASSERT_TRUE(button) << c.button;
        const auto* listener = button->GetComponent<toolkit::EventListener>();
        ASSERT_TRUE(listener && listener->onClick) << c.button;
        // 77 is the result of no row here, so a handler that did nothing would fail on the type.
        // The 5 shows whether the colour was set or kept.
        SetBrush(77, 5);
        // Calls the handler directly, which leaves the touch path out of it. The single Tap at the
        // end of this test covers that path.
        listener->onClick(button);
        EXPECT_EQ(Brush().t, c.t) << c.button;
        EXPECT_EQ(Brush().c, c.c == kUnchanged ? 5 : c.c) << c.button;
        EXPECT_EQ(editor->mCurrentBubble->mBubbleInfo, editor->mCreator.currentBubble) << "the preview shows the brush";
        ++wired;
    }
    EXPECT_EQ(wired, 43) << "the 44 entries, ClickBomb in two groups";

    // Plain function pointers: GCC 12's undefined-behaviour checks miscompile a call through a
    // member-function pointer here and report a misaligned `this`.
    struct Unwired {
        void (*action)(DoraraDezozidScene&);
        int32_t t;
        int32_t c;
    };
    // Actions that have no row in the button table above. They get null as the clicked object, so
    // they must work without looking at it. The pinata is the one that sets colour 1.
    const Unwired unwired[] = {
        {[](DoraraDezozidScene& s) { s.OnClickRandomFusion(nullptr); }, 11, 99},
        {[](DoraraDezozidScene& s) { s.OnClickSpikeDisable(nullptr); }, 31, 0},
        {[](DoraraDezozidScene& s) { s.OnClickGhostDisable(nullptr); }, 21, kUnchanged},
        {[](DoraraDezozidScene& s) { s.OnClickBee(nullptr); }, 26, kUnchanged},
        {[](DoraraDezozidScene& s) { s.OnClickLadybird(nullptr); }, 27, kUnchanged},
        {[](DoraraDezozidScene& s) { s.OnClickPinata(nullptr); }, 15, 1},
        {[](DoraraDezozidScene& s) { s.OnClickPaint(nullptr); }, 60, kUnchanged},
    };
    for (const Unwired& u : unwired) {
        SetBrush(77, 5);
        u.action(*editor);
        EXPECT_EQ(Brush().t, u.t);
        EXPECT_EQ(Brush().c, u.c == kUnchanged ? 5 : u.c);
    }

    Tap("Panel/Palette/ColorControl/ClickBlue");
    // Type and colour packed in one number, t * 1000 + c. 2 therefore means type 0 with colour 2,
    // the blue brush.
    EXPECT_EQ(Brush().t * 1000 + Brush().c, 2);
}

TEST_F(SceneTest, BrushKeysTakeTheFrameOneAtATime) {
    SetBrush(0, 3);
    Key(KeyCode::F);
    EXPECT_EQ(Brush().c, 3) << "no keys before a level is open";
    Frames(1);
    // Lua returns the error text of the call, and an empty text means it succeeded. With no
    // package loaded, opening level 1 also creates it.
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");

    struct Case {
        int32_t t, c;
        KeyCode key;
        int32_t expectedT, expectedC;
    };
    // F takes 3 to 23 and 23 to 43, but 63 to 13. C steps the last digit of 40 to 46 and wraps, so
    // 46 gives 40, and for types 4 and 23 it runs through 0 to 6. A swaps 20 with 21 and 30 with
    // 31. B goes from 10 to 14, from 14 to 0 and from 0 to 14. V steps type 1 and wraps from 3 to
    // 0, and G steps type 10 and wraps from 4 to 0. The other rows show keys that leave the brush
    // alone.
    const Case cases[] = {
        {0, 3, KeyCode::F, 0, 23},    {0, 23, KeyCode::F, 0, 43},   {0, 63, KeyCode::F, 0, 13},
        {0, 3, KeyCode::C, 0, 3},     {0, 40, KeyCode::C, 0, 41},   {0, 46, KeyCode::C, 0, 40},
        {4, 6, KeyCode::C, 4, 0},     {23, 2, KeyCode::C, 23, 3},   {9, 2, KeyCode::C, 9, 2},
        {20, 1, KeyCode::A, 21, 1},   {21, 1, KeyCode::A, 20, 1},   {30, 0, KeyCode::A, 31, 0},
        {31, 0, KeyCode::A, 30, 0},   {0, 0, KeyCode::A, 0, 0},     {10, 3, KeyCode::B, 14, 3},
        {14, 3, KeyCode::B, 0, 3},    {0, 5, KeyCode::B, 14, 5},    {1, 3, KeyCode::V, 1, 0},
        {1, 1, KeyCode::V, 1, 2},     {0, 3, KeyCode::V, 0, 3},     {10, 4, KeyCode::G, 10, 0},
        {10, 2, KeyCode::G, 10, 3},   {1, 2, KeyCode::G, 1, 2},
    };
    for (const Case& c : cases) {
        // The brush is set afresh for each row, so no row depends on the result of the one before.
        SetBrush(c.t, c.c);
        Key(c.key);
        EXPECT_EQ(Brush().t, c.expectedT) << c.t << ":" << c.c << " " << static_cast<int>(c.key);
        EXPECT_EQ(Brush().c, c.expectedC) << c.t << ":" << c.c << " " << static_cast<int>(c.key);
        EXPECT_EQ(editor->mCurrentBubble->mBubbleInfo->t * 1000 + editor->mCurrentBubble->mBubbleInfo->c,
                  c.expectedT * 1000 + c.expectedC)
            << "the preview refreshed";
        Frames(1);
    }

    // A key that changes nothing still takes the frame from the painting.
    SetBrush(0, 3);
    Input::SetMousePosition(CellOnScreen(2, 2));
    Input::PressMouse(0);
    Input::InjectKeyDown(KeyCode::C);
    Frames(1);
    EXPECT_EQ(Cell(2, 2), "");
    // The mouse button is still held and no key comes in this frame, so the painting held back by
    // C happens now.
    Frames(1);
    EXPECT_EQ(Cell(2, 2), "0:3") << "the next frame paints";
    Input::ReleaseMouse(0);
    Frames(1);

    // T steps the start colour of the checked start-colour button.
    ASSERT_TRUE(toolkit::Toggle::GetActiveToggle(99));
    Key(KeyCode::T);
    EXPECT_EQ(editor->conditions.fixedBubble[0], quillon::BubbleColor::Green);
    EXPECT_EQ(StartSprite(1), "BBL-GREEN");
    Frames(1);
    // Checking the fifth button makes slot 5 the one T changes. It starts at pink, 4, and three
    // steps take it through 5 and 6 to 0.
    Find("Panel/Palette/StartColorControl/ClickColor-5")->GetComponent<toolkit::Toggle>()->set_value(true);
    for (int i = 0; i < 3; ++i) {
        Key(KeyCode::T);
        Frames(1);
    }
    EXPECT_EQ(editor->conditions.fixedBubble[4], quillon::BubbleColor::Red) << "pink steps on to cyan and wraps to red";
    EXPECT_EQ(StartSprite(5), "BBL-RED");
    EXPECT_EQ(editor->conditions.fixedBubble[0], quillon::BubbleColor::Green);
    ASSERT_EQ(Lua("DoraraDezozid.SaveLevel(1)"), "");
    // The defaults were 0, 1, 2, 3, 4. One step took the first to 1 and three steps took the last
    // to 0, and the save writes both.
    EXPECT_EQ(BubbleGlobal::GetLevels()[0]->boardCondition.startColor, (std::vector<int32_t>{1, 1, 2, 3, 0}));
}

// An edit-save-play run: everything by keys, mouse, typing and script calls up to the test
// play's event; its handler plays the saved level with the level runner, in this process
// and with the built program on the same data folder.
//
// The play is pinned with what the event stream gives today. To re-pin after a change of
// the stream, run this test: its failure shows the program's output; copy the result lines
// into kPlayReport.
TEST_F(SceneTest, ANewLevelIsShapedPaintedTypedSavedAndPlayed) {
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
    ASSERT_TRUE(fs::exists(PackageFile("novice")));
    // Control with 7 fills the board with 77 cells of random colour, type 0 and colour 99. Both
    // keys must be down in the same frame.
    Input::InjectKeyDown(KeyCode::LeftControl);
    Input::InjectKeyDown(KeyCode::Alpha7);
    Frames(2);
    ASSERT_EQ(Count(board->grid), 77);

    // A random-colour cell takes no colour over it: it is erased, then painted red.
    Click(5, 6, 1);
    Tap("Panel/Palette/ColorControl/ClickRed");
    Click(5, 6);
    EXPECT_EQ(Cell(5, 6), "0:0");

    Tap("Panel/Palette/StarGainControl/RemainInput");
    ASSERT_TRUE(Input("RemainInput")->isSelected());
    // The field shows 40, the move count of a new level. Two backspaces empty it, the 5 is typed
    // and the newline ends the entry.
    engine::Input::InjectText("\b\b5\n");
    Frames(2);
    EXPECT_EQ(Input("RemainInput")->value(), "5");

    ASSERT_EQ(Lua("DoraraDezozid.SaveLevel(1)"), "");
    // A copy of the record, because the package is loaded again below and its list then holds
    // other objects. The later checks compare against this one.
    const LEVEL saved = *BubbleGlobal::GetLevels()[0];
    EXPECT_EQ(saved.boardCondition.moveCount, 5);
    ASSERT_EQ(saved.bubbles.size(), 77u);
    int red = 0;
    // A red cell adds 1, a random one 0 and any other colour 100. A sum of 1 therefore means one
    // red cell and no stray colour, while one green cell more would give 101.
    for (const auto& bubble : saved.bubbles) red += bubble->c == 0 ? 1 : (bubble->c == 99 ? 0 : 100);
    EXPECT_EQ(red, 1) << "one red cell, the rest random";
    // Loading replaces the levels in memory, so the comparison below is with the file.
    BubbleGlobal::LoadPackage("NOVICE");
    EXPECT_EQ(Json(*BubbleGlobal::GetLevels()[0]), Json(saved)) << "the file holds what was saved";

    ASSERT_EQ(Lua("DoraraDezozid.PlayGame()"), "");
    EXPECT_EQ(events, std::vector<std::string>{"ZANTIVO_CREATELEVEL_TEST 1"});

    // The handler: "NOVICE" read as the runner reads it, the data folder first, level 1 played.
    BubbleGlobal::Reset();
    BubbleGlobal::LoadPackage("NOVICE");
    ASSERT_EQ(BubbleGlobal::GetLevels().size(), 1u);
    EXPECT_EQ(Json(*BubbleGlobal::GetLevels()[0]), Json(saved));
    // The game leaves the editor for the playing screen: the scene goes, and with it the UI
    // root it brought.
    engine::Object::DestroyImmediate(scene);
    // The object is destroyed, and Find and Tap start from this pointer, so neither can be used
    // from here on.
    scene = nullptr;
    // The program's start opens no screen that fits the layout to the screen size, so its
    // runner plays on the unfitted layout; the editor's screen fitted it. The same layout
    // here, so the same frames.
    quillon::BubblesFooter::Reset();
    quillon::TouchInputProvider::Init();  // the shots are touches, as the load sequence dispatches them
    Frames(1);
    // Takes the same package name, level, seed and shots as the program's command line further
    // down. The two plays can agree only while these stay the same.
    quillon::LevelRunner runner({"NOVICE", 1, kPlaySeed, {kPlayShots.begin(), kPlayShots.end()}, 60});
    std::string error;
    ASSERT_TRUE(runner.Start(error)) << error;
    quillon::BubblePuzzle* puzzle = quillon::BubblePuzzle::main;
    ASSERT_NE(puzzle, nullptr);
    bool checked = false;
    // The frame cap ends the loop if the play never finishes. A frame runs before each Step, so
    // the runner sees the state that frame left behind.
    for (int i = 0; i < quillon::LevelRunner::kFrameCap && !runner.done(); ++i) {
        Frames(1);
        runner.Step();
        // Waits for the ready event in the runner's output and then checks the board once. Before
        // it the board may not be filled, and later the shots change it.
        if (checked || runner.lines().find("ZANTIVO_PUZZLE_READY") == std::string::npos) continue;
        // The board as the level starts: the 77 cells, red where it was painted, the rest
        // drawn from the level's colours.
        checked = true;
        const quillon::CrossBoard& played = *puzzle->grid;
        EXPECT_FALSE(played.mIsEditorBoard);
        EXPECT_EQ(Count(played.grid), 77);
        // The board counts rows down from the level's highest.
        const auto onBoard = [&](int32_t x, int32_t y) { return played.grid.Get(x, puzzle->mBoardHighY - y); };
        for (const auto& record : saved.bubbles) {
            const quillon::BubbleWidget* view = onBoard(record->x, record->y);
            ASSERT_NE(view, nullptr) << record->x << "," << record->y;
            EXPECT_EQ(view->mBubbleInfo->t, 0);
            // Colour 99 must be gone by now: a random cell has been given a real colour from 0 to
            // 6.
            EXPECT_GE(view->mBubbleInfo->c, 0);
            EXPECT_LE(view->mBubbleInfo->c, 6);
        }
        ASSERT_NE(onBoard(5, 6), nullptr);
        // The one painted cell has to keep its red, since a fixed colour is not drawn again.
        EXPECT_EQ(onBoard(5, 6)->mBubbleInfo->c, 0);
        EXPECT_EQ(puzzle->remainCount, 5);
    }
    // The board checks sit behind a condition inside the loop. This line fails the test if the
    // ready event never came and they were skipped.
    EXPECT_TRUE(checked) << runner.lines();
    EXPECT_EQ(runner.Report(false), kPlayReport) << runner.lines();

    // The built program on the data folder the editor wrote: the pinned lines, and the events
    // of the play in this process, frame for frame.
    const fs::path scratch = persistent().parent_path() / "program";
    fs::create_directories(scratch);
    std::string shots;
    // Builds "90,60,120,75,105", with no comma before the first number.
    for (float shot : kPlayShots) shots += (shots.empty() ? "" : ",") + std::to_string(static_cast<int>(shot));
    const testsupport::ProgramOutcome run = testsupport::RunProgram(
        persistent(), scratch,
        {"--play", "NOVICE", "--level", "1", "--seed", std::to_string(kPlaySeed), "--shots", shots, "--events"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(testsupport::FromLine(run.out, "result "), kPlayReport) << run.out << run.err;
    // The pinned report would show that the plays differ but not where. Comparing the lists names
    // the first event or frame that is different.
    EXPECT_EQ(EventLines(run.out), EventLines(runner.lines()));
}

TEST_F(SceneTest, LevelsAreCreatedOpenedAndSavedByNumber) {
    // No package loaded: level 1 is created and written.
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
    ASSERT_EQ(BubbleGlobal::GetLevels().size(), 1u);
    EXPECT_EQ(editor->mLevel, BubbleGlobal::GetLevels()[0]);
    EXPECT_TRUE(editor->mIsUpdateMouseEvent);
    const std::string created = contenttest::ReadText(PackageFile("novice"));
    EXPECT_EQ(created.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(Json(*BubbleGlobal::GetLevels()[0]),
              R"({"key":"","num":0,"isSpinner":false,"rubberDuckCount":0,"bubbles":[],"covers":[],"creators":[],)"
              R"("boardCondition":{"color":[0,1,2,3,4,5,6],"startColor":[0,1,2,3,4],"starScore":[0,0,0],"moveCount":40}})");

    // Edited and saved: a cell by the mouse, the inputs typed.
    SetBrush(0, 0);
    Click(4, 1);
    // Blanks around the number are accepted, and the level is saved with 5.
    Input("RemainInput")->set_value(" 5 ");
    Input("StarInput-2")->set_value("200");
    ASSERT_EQ(Lua("DoraraDezozid.SaveLevel(1)"), "");
    const auto& saved = BubbleGlobal::GetLevels()[0];
    EXPECT_EQ(saved->boardCondition.moveCount, 5);
    EXPECT_EQ(saved->boardCondition.starScore, (std::vector<int32_t>{0, 200, 0}));
    ASSERT_EQ(saved->bubbles.size(), 1u);
    // Column and row in one number: 4 * 100 + 1 for the cell clicked at (4, 1).
    EXPECT_EQ(saved->bubbles[0]->x * 100 + saved->bubbles[0]->y, 401);
    const std::string written = contenttest::ReadText(PackageFile("novice"));
    EXPECT_NE(written.find("\"moveCount\": 5"), std::string::npos);

    // The level count + 1 appends a level with what the inputs show, and opens it.
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(2)"), "");
    ASSERT_EQ(BubbleGlobal::GetLevels().size(), 2u);
    EXPECT_EQ(editor->mLevel, BubbleGlobal::GetLevels()[1]);
    EXPECT_EQ(editor->mLevel->num, 1);
    // The new level takes its moves and star scores from the input fields, which still show level
    // 1's values. Its board starts empty.
    EXPECT_EQ(editor->mLevel->boardCondition.moveCount, 5);
    EXPECT_EQ(editor->mLevel->boardCondition.starScore, (std::vector<int32_t>{0, 200, 0}));
    EXPECT_TRUE(editor->mLevel->bubbles.empty());
    EXPECT_EQ(Input("StarInput-2")->defaultText, "200");
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
    EXPECT_EQ(Cell(4, 1), "0:0") << "level 1 opened again";
    EXPECT_EQ(Input("RemainInput")->value(), "5");

    // Numbers outside the package fail the call and change nothing.
    const std::string file = contenttest::ReadText(PackageFile("novice"));
    // Fills the clipboard first, so the failing CopyLevel calls below can be seen to leave it as
    // it is.
    DoraraDezozid::CopyToJsonInfo(BubbleGlobal::GetLevels()[0]);
    const std::string clipboard = DoraraDezozid::JsonLevelInfo;
    // The package has two levels. LoadLevelDraw also takes 3, which would append, so its first bad
    // number above the range is 4. SaveLevel and CopyLevel need a level that exists and already
    // fail at 3.
    for (const char* call : {"LoadLevelDraw(0)", "LoadLevelDraw(4)", "LoadLevelDraw(-1)", "SaveLevel(0)",
                             "SaveLevel(3)", "CopyLevel(0)", "CopyLevel(3)"}) {
        const std::string error = Lua(std::string("DoraraDezozid.") + call);
        EXPECT_NE(error.find("[SafeCall] : exception"), std::string::npos) << call << ": " << error;
        EXPECT_EQ(BubbleGlobal::GetLevels().size(), 2u) << call;
    }
    EXPECT_EQ(contenttest::ReadText(PackageFile("novice")), file);
    EXPECT_EQ(DoraraDezozid::JsonLevelInfo, clipboard);

    // A text that is not a number fails before anything is saved or copied.
    Input("RemainInput")->set_value("4x");
    EXPECT_NE(Lua("DoraraDezozid.SaveLevel(1)").find("the move input \"4x\" is not a decimal integer"),
              std::string::npos);
    EXPECT_NE(Lua("DoraraDezozid.CopyRandomLevel()"), "");
    // 3 would be a valid append here, so this call fails because of the text in the move field. A
    // new level is built from the inputs, and they have to be readable before one is added.
    EXPECT_NE(Lua("DoraraDezozid.LoadLevelDraw(3)"), "");
    EXPECT_EQ(BubbleGlobal::GetLevels().size(), 2u);
    EXPECT_EQ(Cell(4, 1), "0:0") << "the board as it was";
    // The move field is made valid again, so the failure below comes from the empty star field
    // alone.
    Input("RemainInput")->set_value("7");
    Input("StarInput-3")->set_value("");
    EXPECT_NE(Lua("DoraraDezozid.SaveLevel(1)"), "") << "an empty text is no number";
    EXPECT_EQ(contenttest::ReadText(PackageFile("novice")), file);
    EXPECT_EQ(DoraraDezozid::JsonLevelInfo, clipboard);
}

TEST_F(SceneTest, AWriteThatFailsReachesTheScriptAndTheOpenLevelStays) {
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
    SetBrush(0, 2);
    Click(3, 3);
    ASSERT_EQ(Lua("DoraraDezozid.SaveLevel(1)"), "");
    const auto package = BubbleGlobal::mPackage;
    const auto saved = BubbleGlobal::GetLevels()[0];
    const auto open = editor->mLevel;
    // The file has to go first, because a folder cannot be created over it. With the folder in the
    // way the next write fails.
    fs::remove(PackageFile("novice"));
    fs::create_directories(PackageFile("novice"));

    // With one level in the package, 2 means append, and an append has to write the file before
    // the new level can be opened.
    const std::string error = Lua("DoraraDezozid.LoadLevelDraw(2)");
    EXPECT_NE(error.find("the level package was not saved"), std::string::npos) << error;
    EXPECT_EQ(BubbleGlobal::mPackage, package);
    EXPECT_EQ(BubbleGlobal::GetLevels(), quillon::BubbleData::LevelList{saved});
    EXPECT_EQ(editor->mLevel, open);
    EXPECT_EQ(Cell(3, 3), "0:2") << "the board as it was, so no save writes an empty board over the level";
    EXPECT_TRUE(editor->mIsUpdateMouseEvent);
    EXPECT_NE(Lua("DoraraDezozid.SaveLevel(1)"), "");
    // The failed save left the old record in its slot, and the level the editor built for it was
    // not kept.
    EXPECT_EQ(BubbleGlobal::GetLevels()[0], saved);
}

TEST_F(SceneTest, APastedRandomCopyPlaysAsLevelOne) {
    // The empty error text shows that playing with no level open is no script error. The call logs
    // a line and sends no event.
    ASSERT_EQ(Lua("DoraraDezozid.PlayGame()"), "");
    EXPECT_TRUE(events.empty()) << "no level open yet";
    EXPECT_TRUE(log.Has("PlayGame: no level is open"));
    ASSERT_EQ(Lua("DoraraDezozid.PasteLevel()"), "");
    EXPECT_FALSE(editor->mLevel) << "an empty clipboard pastes nothing";

    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
    // Leaves level 2 open, so the test can tell the number of the open level from the number of
    // the pasted one.
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(2)"), "");
    Input::InjectKeyDown(KeyCode::LeftControl);
    Input::InjectKeyDown(KeyCode::Alpha7);
    Frames(1);
    ASSERT_EQ(Count(board->grid), 77);
    ASSERT_EQ(Lua("DoraraDezozid.CopyRandomLevel()"), "");
    const auto copy = DoraraDezozid::ReadFromJsonInfo();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->bubbles.size(), 77u);
    // The random cells of the copy have been given real colours from 0 to 6. A 99 left in it would
    // fail here.
    for (const auto& bubble : copy->bubbles) ASSERT_TRUE(bubble->c >= 0 && bubble->c <= 6) << bubble->c;
    // The copy is made while level 2 is open and yet has num 0. The play event gives num + 1, so
    // the pasted copy plays as level 1.
    EXPECT_EQ(copy->num, 0);
    EXPECT_EQ(Cell(5, 6), "0:99") << "the board keeps its random colours";

    ASSERT_EQ(Lua("DoraraDezozid.PasteLevel()"), "");
    EXPECT_EQ(Json(*editor->mLevel), Json(*copy));
    EXPECT_EQ(Count(board->grid), 77);
    EXPECT_NE(Cell(5, 6), "0:99");
    ASSERT_EQ(Lua("DoraraDezozid.PlayGame()"), "");
    EXPECT_EQ(events, std::vector<std::string>{"ZANTIVO_CREATELEVEL_TEST 1"});
    // Starting a test play turns editing off. The click and the key below must then do nothing,
    // although B would otherwise turn type 0 into 14.
    EXPECT_FALSE(editor->mIsUpdateMouseEvent);
    SetBrush(0, 1);
    Click(0, 0);
    Key(KeyCode::B);
    EXPECT_EQ(Cell(0, 0), "") << "no editing during a test play";
    EXPECT_EQ(Brush().t, 0);

    // CopyLevel takes the level from the package with its own number. Level 2 has num 1, and its
    // play event therefore ends in 2.
    ASSERT_EQ(Lua("DoraraDezozid.CopyLevel(2)"), "");
    ASSERT_EQ(Lua("DoraraDezozid.PasteLevel()"), "");
    EXPECT_TRUE(editor->mIsUpdateMouseEvent) << "a paste opens the level";
    ASSERT_EQ(Lua("DoraraDezozid.PlayGame()"), "");
    EXPECT_EQ(events.back(), "ZANTIVO_CREATELEVEL_TEST 2");
}

TEST_F(SceneTest, AnOpenedLevelFillsTheInputsAndSavesAsTheEditorShowsIt) {
    // The first level has every member set, with four start colours for five slots and four star
    // scores for three fields. The second leaves most members out and has too many start colours.
    // The third has start colours outside the valid range.
    LoadPackageText(R"({"target":[
        {"key":"k","isSpinner":true,"rubberDuckCount":3,"bubbles":[{"x":1,"y":0,"c":2,"t":0}],
         "boardCondition":{"color":[0,1],"startColor":[3,6,5,2],"starScore":[10,20,30,40],"moveCount":33}},
        {"rubberDuckCount":4,"boardCondition":{"startColor":[6,5,4,3,2,1,0],"starScore":[7]}},
        {"boardCondition":{"startColor":[9,-1,7]}}]})");
    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(1)"), "");
    EXPECT_EQ(Input("RemainInput")->value(), "33");
    EXPECT_EQ(Input("StarInput-3")->value(), "30");
    EXPECT_EQ(Input("StarInput-3")->defaultText, "30");
    // The level is marked as a spinner and has ducks as well. The spinner decides the clear type,
    // and the save then writes 0 ducks.
    EXPECT_EQ(editor->conditions.clearType, quillon::EditClearType::Spinner);
    // Slot 1 takes 3, yellow, and slot 4 takes 2, blue. The list ends there, so slot 5 keeps its
    // default 4, pink.
    EXPECT_EQ(StartSprite(1) + " " + StartSprite(4) + " " + StartSprite(5), "BBL-YELLOW BBL-BLUE BBL-PINK");
    EXPECT_EQ(Cell(1, 0), "0:2");
    ASSERT_EQ(Lua("DoraraDezozid.SaveLevel(1)"), "");
    const auto& spinner = *BubbleGlobal::GetLevels()[0];
    EXPECT_TRUE(spinner.isSpinner);
    EXPECT_EQ(spinner.rubberDuckCount, 0) << "a spinner level collects no ducks";
    EXPECT_EQ(spinner.key, "") << "a level built by the editor has no key";
    // The save does not carry over the two colours of the loaded level. It writes the editor's
    // full set of seven.
    EXPECT_EQ(spinner.boardCondition.color, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(spinner.boardCondition.startColor, (std::vector<int32_t>{3, 6, 5, 2, 4}));
    // Three input fields give three scores, so the fourth one, 40, is gone after the save.
    EXPECT_EQ(spinner.boardCondition.starScore, (std::vector<int32_t>{10, 20, 30}));

    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(2)"), "");
    EXPECT_EQ(editor->conditions.clearType, quillon::EditClearType::CollectRubberDuck);
    // The level names no move count, and the field falls back to 40.
    EXPECT_EQ(Input("RemainInput")->value(), "40");
    // The texts are joined, not added: "7" from the level and "0" for the score it lacks.
    EXPECT_EQ(Input("StarInput-1")->value() + Input("StarInput-2")->value(), "70") << "missing scores are 0";
    ASSERT_EQ(Lua("DoraraDezozid.SaveLevel(2)"), "");
    EXPECT_EQ(BubbleGlobal::GetLevels()[1]->rubberDuckCount, 4);
    // There are five slots, so the last two of the seven start colours are dropped.
    EXPECT_EQ(BubbleGlobal::GetLevels()[1]->boardCondition.startColor, (std::vector<int32_t>{6, 5, 4, 3, 2}));

    ASSERT_EQ(Lua("DoraraDezozid.LoadLevelDraw(3)"), "");
    EXPECT_EQ(log.Count("start colour 9 of slot 1 is no colour; the slot keeps 0"), 1);
    EXPECT_EQ(log.Count("start colour -1 of slot 2 is no colour; the slot keeps 1"), 1);
    // The rejected 9 and -1 leave the defaults red and green in their slots. 7 is accepted and
    // shows as random.
    EXPECT_EQ(StartSprite(1) + " " + StartSprite(2) + " " + StartSprite(3), "BBL-RED BBL-GREEN BBL-RANDOM");
    EXPECT_EQ(editor->conditions.clearType, quillon::EditClearType::AllBurst);
}

TEST_F(SceneTest, WithoutTheControllerOnlyCopyLevelWorks) {
    LoadPackageText(R"({"target":[{"key":"first","bubbles":[{"x":1,"y":0,"c":2,"t":0}]}]})");
    engine::Object::DestroyImmediate(scene);
    scene = nullptr;
    ASSERT_EQ(DoraraDezozidScene::main, nullptr);
    // The check for an open editor comes before the check of the number. LoadLevelDraw(9)
    // therefore ends as quietly as the others, though with a scene open it would fail the call.
    for (const char* call : {"LoadLevelDraw(1)", "LoadLevelDraw(9)", "PlayGame()", "SaveLevel(1)", "PasteLevel()",
                             "CopyRandomLevel()"}) {
        EXPECT_EQ(Lua(std::string("DoraraDezozid.") + call), "") << call;
    }
    // One log line for each of the six calls, the sole sign that they did nothing.
    EXPECT_EQ(log.Count("no level editor scene is open"), 6);
    EXPECT_FALSE(fs::exists(persistent() / "res"));
    EXPECT_TRUE(DoraraDezozid::JsonLevelInfo.empty());
    EXPECT_TRUE(events.empty());
    // CopyLevel reads the package and writes the clipboard, and it needs neither the board nor the
    // inputs.
    ASSERT_EQ(Lua("DoraraDezozid.CopyLevel(1)"), "");
    EXPECT_EQ(DoraraDezozid::ReadFromJsonInfo()->key, "first");
}

}  // namespace
}  // namespace editortest
