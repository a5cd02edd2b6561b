/*
 * Runs the level editor: palette buttons and keys set a brush, the brush is painted on a board,
 * and the result is turned into level records. Awake finds the controls and wires the buttons;
 * from then on the brush lives in mCreator.currentBubble, which the click handlers and HandleKeys
 * change and the preview widget shows. Loading a level fills the board, the conditions and the
 * text inputs, and switches on the per-frame editing that PlayGame switches off. Going back,
 * ReadInputs, ApplyInputs and NewLevel build a record from the inputs and conditions,
 * ConvertToLevel adds the board's contents, and DoraraDezozid stores it in the package or the
 * clipboard. Scripts reach all this through the static TOLUA functions, which find the open
 * controller in main and take level numbers that start at 1.
 */
#include "meta/DoraraDezozidScene.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>

#include "app/FWArg.h"
#include "app/FWDebugUtil.h"
#include "engine/Input.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "script/library/GameIndexComponent.h"
#include "script/runtime/LuaRgsHelper.h"
#include "toolkit/EventListener.h"
#include "toolkit/Sprite.h"
#include "toolkit/TextInput.h"
#include "toolkit/Toggle.h"
#include "ui/OrlUI2DParent.h"
#include "ui/OrlUIPrefs.h"

namespace quillon {
namespace {

using engine::Input;
using engine::KeyCode;
using Action = void (DoraraDezozidScene::*)(engine::GameObject*);

// Colour stepping wraps at this count, so it runs through 0 to 6, the same numbers the seven plain
// colour buttons set.
constexpr int32_t kColorCount = 7;
// The V key steps an ice cube brush through 0 to 3 and back to 0.
constexpr int32_t kIceShapes = 4;
// The G key steps a wood brush through 0 to 4 and back to 0.
constexpr int32_t kWoodShapes = 5;

// Tells WirePalette under which control object to look for a button. The group is needed because a
// child name may occur twice: "ClickBomb" is listed under both Color and Ghost.
enum class Group { Color, Ghost, Spike, Boss };

// One row of the palette table: the button's parent group, its child name there, and the member
// function a click runs. A new button needs a row here and a handler of the same signature.
struct PaletteEntry {
    Group group;
    std::string_view child;
    Action action;
};

// The buttons, group by group in the order they are wired.
constexpr PaletteEntry kPalette[] = {
    {Group::Color, "ClickRed", &DoraraDezozidScene::OnClickRed},
    {Group::Color, "ClickGreen", &DoraraDezozidScene::OnClickGreen},
    {Group::Color, "ClickBlue", &DoraraDezozidScene::OnClickBlue},
    {Group::Color, "ClickPink", &DoraraDezozidScene::OnClickPink},
    {Group::Color, "ClickYellow", &DoraraDezozidScene::OnClickYellow},
    {Group::Color, "ClickOrange", &DoraraDezozidScene::OnClickOrange},
    {Group::Color, "ClickCyan", &DoraraDezozidScene::OnClickCyan},
    {Group::Color, "ClickRandom", &DoraraDezozidScene::OnClickRamdomColor},
    {Group::Color, "ClickFusion", &DoraraDezozidScene::OnClickFusion},
    {Group::Color, "ClickColorMine", &DoraraDezozidScene::OnClickColorMine},
    {Group::Color, "ClickRainbow", &DoraraDezozidScene::OnClickRainbow},
    {Group::Color, "ClickBomb", &DoraraDezozidScene::OnClickBomb},
    {Group::Color, "ClickRocket", &DoraraDezozidScene::OnClickRocket},
    {Group::Ghost, "ClickWood", &DoraraDezozidScene::OnClickWood},
    {Group::Ghost, "ClickGoldkey", &DoraraDezozidScene::OnClickGoldenkey},
    {Group::Ghost, "ClickBomb", &DoraraDezozidScene::OnClickBomb},
    {Group::Ghost, "ClickWaterBomb", &DoraraDezozidScene::OnClickWaterBomb},
    {Group::Ghost, "ClickLeaves", &DoraraDezozidScene::OnClickLeaves},
    {Group::Ghost, "ClickSpikePink", &DoraraDezozidScene::OnClickSpike},
    {Group::Ghost, "ClickRope", &DoraraDezozidScene::OnClickRope},
    {Group::Ghost, "ClickWaterballoon", &DoraraDezozidScene::OnClickWaterballoon},
    {Group::Ghost, "ClickColorBottle", &DoraraDezozidScene::OnClickColorBottle},
    {Group::Ghost, "ClickIceCube", &DoraraDezozidScene::OnClickIceCube},
    {Group::Ghost, "ClickLightning", &DoraraDezozidScene::OnClickLightning},
    {Group::Ghost, "ClickCopy", &DoraraDezozidScene::OnClickCopy},
    {Group::Ghost, "ClickGoldcoin", &DoraraDezozidScene::OnClickGoldcoin},
    {Group::Spike, "ClickSpikeAwake", &DoraraDezozidScene::OnClickSpikeEnable},
    {Group::Spike, "ClickCloud", &DoraraDezozidScene::OnClickCloud},
    {Group::Spike, "ClickMorph", &DoraraDezozidScene::OnClickMorph},
    {Group::Spike, "ClickWing", &DoraraDezozidScene::OnClickWing},
    {Group::Spike, "ClickGhost", &DoraraDezozidScene::OnClickGhostEnable},
    {Group::Spike, "ClickSilverKey", &DoraraDezozidScene::OnClickSilverKey},
    {Group::Spike, "ClickRotary", &DoraraDezozidScene::OnClickRotary},
    {Group::Spike, "ClickPaperPlane", &DoraraDezozidScene::OnClickPaperPlane},
    {Group::Boss, "ClickBossCat", &DoraraDezozidScene::OnClickBossCat},
    {Group::Boss, "ClickBossDog", &DoraraDezozidScene::OnClickBossDog},
    {Group::Boss, "ClickBossSparrow", &DoraraDezozidScene::OnClickBossSparrow},
    {Group::Boss, "ClickBossOwl", &DoraraDezozidScene::OnClickBossOwl},
    {Group::Boss, "ClickBossTree", &DoraraDezozidScene::OnClickBossTree},
    {Group::Boss, "ClickBossSpider", &DoraraDezozidScene::OnClickBossSpider},
    {Group::Boss, "ClickBossSnake", &DoraraDezozidScene::OnClickBossSnake},
    {Group::Boss, "ClickBossWorm", &DoraraDezozidScene::OnClickBossWorm},
    {Group::Boss, "ClickBossFirefly", &DoraraDezozidScene::OnClickBossFirefly},
};

// `value` mod `n` in 0 .. n − 1, for negative values too.
int32_t Wrap(int32_t value, int32_t n) { return ((value % n) + n) % n; }

// A whole decimal integer that fits 32 bits, surrounding blanks and a sign allowed.
bool ParseDecimal(std::string_view text, int32_t& value) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus, so one leading plus is dropped first:
    // "+12" is read as 12, while "++12" still starts with a plus and is refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed. The error code catches text without digits and values beyond 32 bits,
    // such as 2147483648; the end pointer catches trailing characters, since "12a" would otherwise
    // pass as 12.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Keeps two cases apart: a missing input widget gives nullopt, so the caller leaves its value
// alone, whereas a widget whose text is not a number, blank text included, throws with the label
// and the text in the message.
std::optional<int32_t> ReadInput(const toolkit::TextInput* input, std::string_view what) {
    if (!input) return std::nullopt;
    int32_t value = 0;
    if (!ParseDecimal(input->value(), value)) {
        throw std::invalid_argument("the " + std::string(what) + " \"" + input->value() +
                                    "\" is not a decimal integer");
    }
    return value;
}

// With asDefault the number also becomes the input's default text, and that is set before the
// value. LoadLevel asks for this for the star inputs but not for the move input.
void ShowNumber(toolkit::TextInput* input, int32_t value, bool asDefault) {
    if (!input) return;
    const std::string text = std::to_string(value);
    if (asDefault) input->defaultText = text;
    input->set_value(text);
}

// Returns null both when the child is absent and when it has no TextInput. ReadInput and
// ShowNumber accept that null, so a scene without one of the inputs can still be used.
toolkit::TextInput* FindInput(const engine::GameObject* group, std::string_view name) {
    engine::GameObject* child = OrlUIPrefs::GO_FindCall_X(group, name);
    return child ? child->GetComponent<toolkit::TextInput>() : nullptr;
}

// The live controller for a script function; none (logged) while there is none.
DoraraDezozidScene* Controller(std::string_view function) {
    DoraraDezozidScene* scene = DoraraDezozidScene::main;
    if (!scene) FWDebugUtil::LogWarning("[DoraraDezozid] {0}: no level editor scene is open", function);
    return scene;
}

// Package level `no` (1 to the level count) for "SaveLevel" and "CopyLevel".
void CheckLevelNumber(std::string_view function, int32_t no) {
    // Without a package the count is 0, so every number is refused here, before a caller uses no -
    // 1 as an index.
    const int32_t count = BubbleGlobal::mPackage ? BubbleGlobal::mPackage->GetCount() : 0;
    if (no < 1 || no > count) {
        throw std::out_of_range(std::string(function) + ": level " + std::to_string(no) +
                                " is not in the package, which has " + std::to_string(count) + " levels");
    }
}

}  // namespace

// The base class describes its fields first, then the control objects follow. Awake and
// WirePalette search these objects for the buttons, inputs and board.
void DoraraDezozidScene::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("colorControl", &DoraraDezozidScene::colorControl)
        .Field("ghostControl", &DoraraDezozidScene::ghostControl)
        .Field("startColorControl", &DoraraDezozidScene::startColorControl)
        .Field("spikeControl", &DoraraDezozidScene::spikeControl)
        .Field("bossControl", &DoraraDezozidScene::bossControl)
        .Field("drawControl", &DoraraDezozidScene::drawControl)
        .Field("bubbleControl", &DoraraDezozidScene::bubbleControl)
        .Field("starGainControl", &DoraraDezozidScene::starGainControl);
}

// ---- Set-up and frames -------------------------------------------------------------------

void DoraraDezozidScene::Awake() {
    // Script calls go to the controller that woke last, as each Awake takes over main.
    main = this;
    // Stays null without a bubbleControl or a widget on it; RefreshPreview then has nothing to
    // draw and the brush still works.
    mCurrentBubble = bubbleControl ? bubbleControl->GetComponent<BubbleWidget>() : nullptr;
    conditions = EditBoardConditions();
    // Keys and board input stay off until LoadLevel sets this flag, so nothing can be painted
    // before a level has been opened.
    mIsUpdateMouseEvent = false;
    if (CrossBoard* board = drawControl ? drawControl->GetComponent<CrossBoard>() : nullptr) {
        mCreator.editCtrl = board;
        board->mIsEditorBoard = true;
    }
    mCreator.SetViewCamera();
    WirePalette();
    // Child names count from 1 and slots from 0: the button whose name ends in 1 gets gameId 0.
    // StepStartColor later uses that gameId as its index into conditions.fixedBubble, so the two
    // numberings must not be mixed.
    for (size_t i = 0; i < mClickStartColor.size(); ++i) {
        engine::GameObject* button =
            OrlUIPrefs::GO_FindCall_X(startColorControl.get(), std::string(kStartColorPrefix) + std::to_string(i + 1));
        // A button that carries an index already gets its slot's number all the same.
        if (button) GameIndexComponent::CheckArg(button)->gameId = static_cast<int32_t>(i);
        // Stored even when null, and LoadLevel tests for that before it sets a sprite.
        mClickStartColor[i] = button;
    }
    mRemainValue = FindInput(starGainControl.get(), kRemainInput);
    // The star inputs follow the same numbering: the input whose name ends in 1 fills slot 0,
    // which is starCount[0] in the conditions.
    for (size_t i = 0; i < mStarGain.size(); ++i) {
        mStarGain[i] = FindInput(starGainControl.get(), std::string(kStarInputPrefix) + std::to_string(i + 1));
    }
}

// Walks the table once, turns each row's group into its control object and attaches the row's
// action to the button found there. A row whose button is not in the scene is skipped, so a scene
// may offer only part of the palette.
void DoraraDezozidScene::WirePalette() {
    for (const PaletteEntry& entry : kPalette) {
        engine::GameObject* group = nullptr;
        switch (entry.group) {
            case Group::Color:
                group = colorControl.get();
                break;
            case Group::Ghost:
                group = ghostControl.get();
                break;
            case Group::Spike:
                group = spikeControl.get();
                break;
            case Group::Boss:
                group = bossControl.get();
                break;
        }
        engine::GameObject* button = OrlUIPrefs::GO_FindCall_X(group, entry.child);
        if (!button) continue;
        // The button may outlive the controller: the action then does nothing.
        toolkit::EventListener::Get(button)->onClick = [self = engine::Ref<DoraraDezozidScene>(this),
                                                        action = entry.action](engine::GameObject* clicked) {
            if (DoraraDezozidScene* scene = self.get()) (scene->*action)(clicked);
        };
    }
}

// Clears main only while it still points here. If another controller has woken in the meantime,
// destroying this one must not cut scripts off from the newer one.
void DoraraDezozidScene::OnDestroy() {
    if (main == this) main = nullptr;
}

void DoraraDezozidScene::Update() {
    if (!mIsUpdateMouseEvent) return;
    // A key press takes the frame, whether or not it changed the brush.
    if (HandleKeys()) return;
    mCreator.OnBoardUpdate();
}

// Handles at most one key per frame, the first pressed in the order C, F, A, B, V, G, T. Returns
// true for any of these keys, even when the brush's type makes the key do nothing, and false
// otherwise, which lets Update pass the frame to the board.
bool DoraraDezozidScene::HandleKeys() {
    // A reference into the creator's own brush: changes made below take effect at once for
    // painting, and only the preview needs a refresh.
    BubbleData::Bubble& brush = *mCreator.currentBubble;
    // A two-colour brush packs both colours into c as decimal digits, the first in the ones and
    // the second in the tens: 23 gives a = 3 and b = 2. Wrap keeps the ones digit from going
    // negative, and both digits are capped at 7.
    const int32_t a = std::min(Wrap(brush.c, 10), 7);
    const int32_t b = std::min(brush.c / 10, 7);
    if (Input::GetKeyDown(KeyCode::C)) {
        // C steps the first colour and keeps the second: 36 becomes 30, since (6 + 1) % 7 is 0 and
        // the tens digit 3 is added back.
        if (brush.t == BubbleType::Normal) {
            // A one-colour brush has no first colour of two to step.
            if (brush.c >= CrossBoard::cTwoColorMin) brush.c = (a + 1) % kColorCount + 10 * b;
        } else if (brush.t == BubbleType::Morph || brush.t == BubbleType::ColorMine ||
                   brush.t == BubbleType::GhostEnable || brush.t == BubbleType::GhostDisable ||
                   brush.t == BubbleType::Wing) {
            // These types hold a single colour in c, so the whole value is stepped: 6 goes to 0,
            // and a c left over from a two-colour brush is brought back into 0 to 6.
            brush.c = Wrap(brush.c + 1, kColorCount);
        }
    } else if (Input::GetKeyDown(KeyCode::F)) {
        // F steps the second colour and keeps the first. The tens digit comes out as 1 to 7, so
        // the result always has a second colour. It moves on by two: 1, 3, 5, 7, 2, 4, 6 and back
        // to 1, which visits all seven. A plain 2 has b = 0 and becomes 22.
        if (brush.t == BubbleType::Normal) brush.c = a + 10 * ((std::max(b, 0) + 1) % kColorCount + 1);
    } else if (Input::GetKeyDown(KeyCode::A)) {
        // A swaps a ghost or spike between its enabled and disabled type and leaves c as it is;
        // other types are unaffected.
        switch (brush.t) {
            case BubbleType::GhostEnable:
                brush.t = BubbleType::GhostDisable;
                break;
            case BubbleType::GhostDisable:
                brush.t = BubbleType::GhostEnable;
                break;
            case BubbleType::SpikeEnable:
                brush.t = BubbleType::SpikeDisable;
                break;
            case BubbleType::SpikeDisable:
                brush.t = BubbleType::SpikeEnable;
                break;
            default:
                break;
        }
    } else if (Input::GetKeyDown(KeyCode::B)) {
        // B turns any other type into a large balloon, and a large balloon into a normal bubble.
        // The type it had before is not remembered, but c is kept.
        brush.t = brush.t == BubbleType::LargeBalloon ? BubbleType::Normal : BubbleType::LargeBalloon;
    } else if (Input::GetKeyDown(KeyCode::V)) {
        if (brush.t == BubbleType::IceCube) brush.c = Wrap(brush.c + 1, kIceShapes);
    } else if (Input::GetKeyDown(KeyCode::G)) {
        if (brush.t == BubbleType::Wood) brush.c = Wrap(brush.c + 1, kWoodShapes);
    } else if (Input::GetKeyDown(KeyCode::T)) {
        // T changes a start colour slot and not the brush, so it returns without the preview
        // refresh below.
        StepStartColor();
        return true;
    } else {
        return false;
    }
    RefreshPreview();
    return true;
}

// Moves the selected start colour on by one, in the conditions and on its button together. It does
// nothing without an active toggle, or when the toggle's object lacks the sprite or the index
// component that Awake sets up.
void DoraraDezozidScene::StepStartColor() {
    toolkit::Toggle* active = toolkit::Toggle::GetActiveToggle(kStartColorGroup);
    if (!active) return;
    toolkit::Sprite* sprite = active->GetComponent<toolkit::Sprite>();
    const GameIndexComponent* index = active->GetComponent<GameIndexComponent>();
    if (!sprite || !index) return;
    const int32_t i = index->gameId;
    // The index comes from a component on a scene object, so it is checked against the slots
    // before it is used.
    if (i < 0 || static_cast<size_t>(i) >= conditions.fixedBubble.size()) return;
    // Wraps after the last plain colour: 6 becomes 0, so stepping does not lead to the random
    // colour.
    const int32_t next = (static_cast<int32_t>(conditions.fixedBubble[static_cast<size_t>(i)]) + 1) % kColorCount;
    conditions.fixedBubble[static_cast<size_t>(i)] = static_cast<BubbleColor>(next);
    sprite->set_spriteName(BubbleSprite::mBubbleName[static_cast<size_t>(next)]);
}

// ---- Brush -----------------------------------------------------------------------------

void DoraraDezozidScene::SetBrush(int32_t t, int32_t c) {
    // The colour goes in first because SetBrushKind refreshes the preview, which would otherwise
    // be drawn with the new type and the old colour.
    mCreator.currentBubble->c = c;
    SetBrushKind(t);
}

// Changes the type and keeps the colour already chosen: a click on blue and then on the wing gives
// a wing with c = 2. Handlers that call this directly rely on it; those that need a fixed starting
// value go through SetBrush.
void DoraraDezozidScene::SetBrushKind(int32_t t) {
    mCreator.currentBubble->t = t;
    RefreshPreview();
}

void DoraraDezozidScene::RefreshPreview() {
    // Hands over the creator's brush itself, so the preview shows the same type and colour that
    // will be painted.
    if (BubbleWidget* preview = mCurrentBubble.get()) preview->SetData(mCreator.currentBubble, 0, 0);
}

void DoraraDezozidScene::OnClickRed(engine::GameObject*) { SetBrush(BubbleType::Normal, 0); }
void DoraraDezozidScene::OnClickGreen(engine::GameObject*) { SetBrush(BubbleType::Normal, 1); }
void DoraraDezozidScene::OnClickBlue(engine::GameObject*) { SetBrush(BubbleType::Normal, 2); }
// Pink is 4 and yellow, below, is 3: the numbers do not follow the order of the buttons in the
// palette table.
void DoraraDezozidScene::OnClickPink(engine::GameObject*) { SetBrush(BubbleType::Normal, 4); }
void DoraraDezozidScene::OnClickYellow(engine::GameObject*) { SetBrush(BubbleType::Normal, 3); }
void DoraraDezozidScene::OnClickOrange(engine::GameObject*) { SetBrush(BubbleType::Normal, 5); }
void DoraraDezozidScene::OnClickCyan(engine::GameObject*) { SetBrush(BubbleType::Normal, 6); }
void DoraraDezozidScene::OnClickRamdomColor(engine::GameObject*) {
    SetBrush(BubbleType::Normal, CrossBoard::cRandomColor);
}
void DoraraDezozidScene::OnClickFusion(engine::GameObject*) { SetBrush(BubbleType::Fusion, 0); }
void DoraraDezozidScene::OnClickRandomFusion(engine::GameObject*) {
    SetBrush(BubbleType::Fusion, CrossBoard::cRandomColor);
}
void DoraraDezozidScene::OnClickColorMine(engine::GameObject*) { SetBrush(BubbleType::ColorMine, 0); }
void DoraraDezozidScene::OnClickRainbow(engine::GameObject*) { SetBrush(BubbleType::BalloonRainbow, 0); }
void DoraraDezozidScene::OnClickBomb(engine::GameObject*) { SetBrush(BubbleType::BalloonBomb, 0); }
// The rocket keeps the brush's colour, unlike the rainbow and the bomb, which reset it to 0.
void DoraraDezozidScene::OnClickRocket(engine::GameObject*) { SetBrushKind(BubbleType::BalloonRocket); }
void DoraraDezozidScene::OnClickWood(engine::GameObject*) { SetBrush(BubbleType::Wood, 0); }
// The stored type is FruitPackItem, despite the button's name; the silver key likewise stores
// JuiceCupItem.
void DoraraDezozidScene::OnClickGoldenkey(engine::GameObject*) { SetBrush(BubbleType::FruitPackItem, 0); }
void DoraraDezozidScene::OnClickWaterBomb(engine::GameObject*) { SetBrush(BubbleType::WaterBomb, 0); }
void DoraraDezozidScene::OnClickLeaves(engine::GameObject*) { SetBrush(BubbleType::Leaves, 0); }
void DoraraDezozidScene::OnClickSpike(engine::GameObject*) { SetBrush(BubbleType::Spike, 0); }
void DoraraDezozidScene::OnClickRope(engine::GameObject*) { SetBrush(BubbleType::Rope, 0); }
void DoraraDezozidScene::OnClickWaterballoon(engine::GameObject*) { SetBrush(BubbleType::Waterballoon, 0); }
void DoraraDezozidScene::OnClickColorBottle(engine::GameObject*) { SetBrush(BubbleType::ColorBottle, 0); }
void DoraraDezozidScene::OnClickIceCube(engine::GameObject*) { SetBrush(BubbleType::IceCube, 0); }
void DoraraDezozidScene::OnClickLightning(engine::GameObject*) { SetBrush(BubbleType::Lightning, 0); }
void DoraraDezozidScene::OnClickCopy(engine::GameObject*) { SetBrush(BubbleType::Copy, 0); }
void DoraraDezozidScene::OnClickGoldcoin(engine::GameObject*) { SetBrush(BubbleType::GoldCoin, 0); }
void DoraraDezozidScene::OnClickSpikeEnable(engine::GameObject*) { SetBrush(BubbleType::SpikeEnable, 0); }
void DoraraDezozidScene::OnClickSpikeDisable(engine::GameObject*) { SetBrush(BubbleType::SpikeDisable, 0); }
void DoraraDezozidScene::OnClickCloud(engine::GameObject*) { SetBrush(BubbleType::Cloud, 0); }
void DoraraDezozidScene::OnClickMorph(engine::GameObject*) { SetBrushKind(BubbleType::Morph); }
void DoraraDezozidScene::OnClickWing(engine::GameObject*) { SetBrushKind(BubbleType::Wing); }
void DoraraDezozidScene::OnClickGhostEnable(engine::GameObject*) { SetBrushKind(BubbleType::GhostEnable); }
void DoraraDezozidScene::OnClickGhostDisable(engine::GameObject*) { SetBrushKind(BubbleType::GhostDisable); }
void DoraraDezozidScene::OnClickSilverKey(engine::GameObject*) { SetBrushKind(BubbleType::JuiceCupItem); }
void DoraraDezozidScene::OnClickRotary(engine::GameObject*) { SetBrush(BubbleType::RotaryWheel, 0); }
void DoraraDezozidScene::OnClickPaperPlane(engine::GameObject*) { SetBrush(BubbleType::PaperPlane, 0); }
void DoraraDezozidScene::OnClickBee(engine::GameObject*) { SetBrushKind(BubbleType::Bee); }
void DoraraDezozidScene::OnClickLadybird(engine::GameObject*) { SetBrushKind(BubbleType::Ladybird); }
// The only fixed start value here, apart from the plain colours, that is a literal other than 0.
void DoraraDezozidScene::OnClickPinata(engine::GameObject*) { SetBrush(BubbleType::Pinata, 1); }
void DoraraDezozidScene::OnClickPaint(engine::GameObject*) { SetBrushKind(BubbleType::Paint); }
void DoraraDezozidScene::OnClickBossCat(engine::GameObject*) { SetBrush(BubbleType::BlackCat, 0); }
void DoraraDezozidScene::OnClickBossDog(engine::GameObject*) { SetBrush(BubbleType::Dog, 0); }
void DoraraDezozidScene::OnClickBossSparrow(engine::GameObject*) { SetBrush(BubbleType::Sparrow, 0); }
void DoraraDezozidScene::OnClickBossOwl(engine::GameObject*) { SetBrush(BubbleType::Owl, 0); }
void DoraraDezozidScene::OnClickBossTree(engine::GameObject*) { SetBrush(BubbleType::Tree, 0); }
void DoraraDezozidScene::OnClickBossSpider(engine::GameObject*) { SetBrush(BubbleType::Spider, 0); }
void DoraraDezozidScene::OnClickBossSnake(engine::GameObject*) { SetBrush(BubbleType::Snake, 0); }
void DoraraDezozidScene::OnClickBossWorm(engine::GameObject*) { SetBrush(BubbleType::Worm, 0); }
void DoraraDezozidScene::OnClickBossFirefly(engine::GameObject*) { SetBrush(BubbleType::Glowworm, 0); }

// ---- Levels ----------------------------------------------------------------------------

void DoraraDezozidScene::Init() {
    mCreator.Init();
    conditions.Init();
}

// Takes a number from 1 and ignores one outside the package without a message; the script function
// has already reported such numbers by throwing.
void DoraraDezozidScene::OnClickLoadLevelDraw(int32_t no) {
    const BubbleData::LevelList& levels = BubbleGlobal::GetLevels();
    if (no < 1 || static_cast<size_t>(no) > levels.size()) return;
    LoadLevelDraw(levels[static_cast<size_t>(no - 1)]);
}

// Opens any record, whether it is in the package or came from the clipboard. The record is shared,
// not copied, and becomes the one PlayGame takes its number from.
void DoraraDezozidScene::LoadLevelDraw(LevelPtr data) {
    mLevel = std::move(data);
    LoadLevel();
}

void DoraraDezozidScene::OnClickNewLevel(int32_t no) {
    // The new level is what ConvertToLevel makes of an emptied board and fresh conditions;
    // it is built and saved before the board is emptied, so that a text or a write that
    // fails leaves the open level on the board, where a later save cannot write an empty
    // board over it.
    const Inputs inputs = ReadInputs();
    // Starts from default conditions so that nothing but the typed move and star numbers carries
    // over from the open level; its start colours and clear type do not.
    EditBoardConditions fresh;
    fresh.Init();
    ApplyInputs(fresh, inputs);
    // Index -1 without the update flag means append. The new record has no bubbles, covers or
    // creators, as NewLevel does not touch the board.
    DoraraDezozid::Save(NewLevel(fresh, inputs), -1, false);
    Init();
    conditions = fresh;
    // Opens the record just appended. With four levels in the package the script passes 5, Save
    // puts the record at index 4, and 5 - 1 finds it.
    OnClickLoadLevelDraw(no);
}

// Rebuilds the whole editor state from mLevel. Board and conditions are reset first, so whatever
// the record lacks shows its default and not a leftover of the previous level; a null mLevel gives
// an empty board with default conditions.
void DoraraDezozidScene::LoadLevel() {
    mIsUpdateMouseEvent = true;
    mCreator.Init();
    const BubbleData::LEVEL* level = mLevel.get();
    mCreator.LoadLevel(level);
    conditions.Init();
    if (level) {
        const BubbleData::BoardCondition& condition = level->boardCondition;
        conditions.isSpinner = level->isSpinner;
        conditions.move = condition.moveCount;
        // The clear type is not stored in the record but derived from it, and the spinner wins: a
        // spinner level with a duck count of 3 is opened as Spinner with 0 ducks.
        if (level->isSpinner) {
            conditions.clearType = EditClearType::Spinner;
            conditions.rubberDuckCount = 0;
        } else if (level->rubberDuckCount > 0) {
            conditions.clearType = EditClearType::CollectRubberDuck;
            conditions.rubberDuckCount = level->rubberDuckCount;
        } else {
            conditions.clearType = EditClearType::AllBurst;
            conditions.rubberDuckCount = 0;
        }
        // Both lengths bound the loop, so a record with fewer scores leaves the remaining slots at
        // their defaults and surplus scores are dropped.
        for (size_t i = 0; i < conditions.starCount.size() && i < condition.starScore.size(); ++i) {
            conditions.starCount[i] = condition.starScore[i];
        }
        for (size_t j = 0; j < conditions.fixedBubble.size() && j < condition.startColor.size(); ++j) {
            // Checked as a plain number before the cast, because the value later indexes the
            // sprite names; a bad one would read outside that table.
            const int32_t color = condition.startColor[j];
            // Only the colours and the random colour have a sprite.
            if (color < 0 || color > static_cast<int32_t>(BubbleColor::ColorMax)) {
                FWDebugUtil::LogWarning("[DoraraDezozidScene] start colour {0} of slot {1} is no colour; the slot keeps {2}",
                                        color, j + 1, static_cast<int32_t>(conditions.fixedBubble[j]));
                // Skips this slot only, which keeps the value conditions.Init gave it; later slots
                // are still read.
                continue;
            }
            conditions.fixedBubble[j] = static_cast<BubbleColor>(color);
        }
    }
    // Shown from the conditions and not from the record, so the inputs also hold sensible numbers
    // when there is no level. This matters on saving, when the inputs are read back and overwrite
    // the conditions.
    ShowNumber(mRemainValue.get(), conditions.move, false);
    for (size_t i = 0; i < mStarGain.size(); ++i) ShowNumber(mStarGain[i].get(), conditions.starCount[i], true);
    for (size_t j = 0; j < mClickStartColor.size() && j < conditions.fixedBubble.size(); ++j) {
        const engine::GameObject* button = mClickStartColor[j].get();
        if (toolkit::Sprite* sprite = button ? button->GetComponent<toolkit::Sprite>() : nullptr) {
            sprite->set_spriteName(BubbleSprite::mBubbleName[static_cast<size_t>(conditions.fixedBubble[j])]);
        }
    }
    RefreshPreview();
}

// Parses all inputs before anything is changed: the first bad text throws, and the callers have
// not yet touched the conditions, the board or the package.
DoraraDezozidScene::Inputs DoraraDezozidScene::ReadInputs() const {
    Inputs inputs;
    inputs.move = ReadInput(mRemainValue.get(), "move input");
    for (size_t i = 0; i < mStarGain.size(); ++i) inputs.stars[i] = ReadInput(mStarGain[i].get(), "star input");
    return inputs;
}

// Copies only the numbers that have an input; for a missing one the target keeps its value.
void DoraraDezozidScene::ApplyInputs(EditBoardConditions& into, const Inputs& inputs) {
    if (inputs.move) into.move = *inputs.move;
    for (size_t i = 0; i < inputs.stars.size(); ++i) {
        if (inputs.stars[i]) into.starCount[i] = *inputs.stars[i];
    }
}

// Builds the part of a record that does not come from the board. The level's number is not set
// here: DoraraDezozid::Save assigns it from the position in the list.
DoraraDezozidScene::LevelPtr DoraraDezozidScene::NewLevel(const EditBoardConditions& from, const Inputs& inputs) {
    auto level = std::make_shared<BubbleData::LEVEL>();
    BubbleData::BoardCondition& condition = level->boardCondition;
    level->isSpinner = from.isSpinner;
    // Without a move input the level keeps the record's default.
    if (inputs.move) condition.moveCount = *inputs.move;
    condition.starScore.assign(from.starCount.begin(), from.starCount.end());
    // The count is written only for the duck goal, which is what lets LoadLevel derive the clear
    // type again from a count above 0.
    level->rubberDuckCount = from.clearType == EditClearType::CollectRubberDuck ? from.rubberDuckCount : 0;
    for (const BubbleColor color : from.color) condition.color.push_back(static_cast<int32_t>(color));
    for (const BubbleColor color : from.fixedBubble) condition.startColor.push_back(static_cast<int32_t>(color));
    return level;
}

// Turns the editor's state into a new record and leaves mLevel as it was. Typed numbers are also
// stored in the conditions, so they stay in force afterwards.
DoraraDezozidScene::LevelPtr DoraraDezozidScene::ConvertToLevel(bool isRandomLevel) {
    const Inputs inputs = ReadInputs();
    ApplyInputs(conditions, inputs);
    LevelPtr level = NewLevel(conditions, inputs);
    // The random variant passes the colour list that NewLevel has just filled, so this has to come
    // after that call. Covers and creators are taken the same way in both variants.
    level->bubbles =
        isRandomLevel ? mCreator.GetColorMakeBubbles(level->boardCondition.color) : mCreator.GetBubbles();
    level->covers = mCreator.GetCovers();
    level->creators = mCreator.GetCreators();
    return level;
}

void DoraraDezozidScene::PlayGame() {
    if (!mLevel) {
        FWDebugUtil::LogWarning("[DoraraDezozidScene] PlayGame: no level is open");
        return;
    }
    // Stops editing while the level is played; the next LoadLevel turns it on again.
    mIsUpdateMouseEvent = false;
    // Records count from 0 and the event from 1, so num 4 is sent as 5. Only this number is sent,
    // so board changes not yet saved are not part of it.
    const FWArg number(mLevel->num + 1);
    OrlUI2DParent::CallOnEvent(kTestPlayEvent, {&number, 1});
}

// ---- Script library ----------------------------------------------------------------------

int DoraraDezozidScene::TOLUA_OnClickLoadLevelDraw(lua_State* /*L*/) {
    const int32_t no = LuaRgsHelper::Get<int32_t>(1);
    DoraraDezozidScene* scene = Controller("LoadLevelDraw");
    if (!scene) return 0;
    // With no package the count is 0 and only level 1 is accepted. With 12 levels, 1 to 12 can be
    // opened, 13 makes a new one and 14 throws.
    const int32_t count = BubbleGlobal::mPackage ? BubbleGlobal::mPackage->GetCount() : 0;
    // Level count + 1 makes a new level; anything beyond would leave a gap.
    if (no < 1 || no > count + 1) {
        throw std::out_of_range("LoadLevelDraw: level " + std::to_string(no) + " is neither in the package (1 to " +
                                std::to_string(count) + ") nor the next new level");
    }
    if (BubbleGlobal::mPackage && BubbleGlobal::mPackage->IsValidLevel(no - 1)) {
        scene->OnClickLoadLevelDraw(no);
    } else {
        scene->OnClickNewLevel(no);
    }
    // The value returned to Lua is the number of results, and this function, like the others here,
    // gives none.
    return 0;
}

int DoraraDezozidScene::TOLUA_OnClickLoad(lua_State* /*L*/) {
    if (DoraraDezozidScene* scene = Controller("PlayGame")) scene->PlayGame();
    return 0;
}

int DoraraDezozidScene::TOLUA_OnClickUpdate(lua_State* /*L*/) {
    const int32_t no = LuaRgsHelper::Get<int32_t>(1);
    DoraraDezozidScene* scene = Controller("SaveLevel");
    if (!scene) return 0;
    // Checked before the board is converted, so a wrong number changes nothing, not even the
    // conditions.
    CheckLevelNumber("SaveLevel", no);
    // Replaces the record at the number the script gives; the number of the open level is not
    // consulted.
    DoraraDezozid::Save(scene->ConvertToLevel(false), no - 1, true);
    return 0;
}

// Copies the record as the package holds it, not the board being edited, and therefore needs no
// open controller.
int DoraraDezozidScene::TOLUA_OnClickCopyLevel(lua_State* /*L*/) {
    const int32_t no = LuaRgsHelper::Get<int32_t>(1);
    CheckLevelNumber("CopyLevel", no);
    DoraraDezozid::CopyToJsonInfo(BubbleGlobal::GetLevels()[static_cast<size_t>(no - 1)]);
    return 0;
}

int DoraraDezozidScene::TOLUA_OnClickPasteLevel(lua_State* /*L*/) {
    DoraraDezozidScene* scene = Controller("PasteLevel");
    if (!scene) return 0;
    // An empty clipboard, or one holding an empty list, leaves the open level as it is. A pasted
    // level goes on the board only; the package changes when the script calls SaveLevel.
    if (LevelPtr level = DoraraDezozid::ReadFromJsonInfo()) scene->LoadLevelDraw(std::move(level));
    return 0;
}

int DoraraDezozidScene::TOLUA_OnClickCopyRandomLevel(lua_State* /*L*/) {
    if (DoraraDezozidScene* scene = Controller("CopyRandomLevel")) {
        // The board with its bubbles taken from the random variant goes to the clipboard, so
        // neither the package nor the open board's bubbles are replaced until it is pasted.
        DoraraDezozid::CopyToJsonInfo(scene->ConvertToLevel(true));
    }
    return 0;
}

// Binds the script names, which differ from the C++ ones: PlayGame runs TOLUA_OnClickLoad and
// SaveLevel runs TOLUA_OnClickUpdate. The messages in those functions use the script names, so a
// renamed entry needs its message changed too.
void DoraraDezozidScene::Register(lua_State* /*state*/) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("LoadLevelDraw", TOLUA_OnClickLoadLevelDraw);
    LuaRgsHelper::FunctionX("PlayGame", TOLUA_OnClickLoad);
    LuaRgsHelper::FunctionX("SaveLevel", TOLUA_OnClickUpdate);
    LuaRgsHelper::FunctionX("CopyLevel", TOLUA_OnClickCopyLevel);
    LuaRgsHelper::FunctionX("PasteLevel", TOLUA_OnClickPasteLevel);
    LuaRgsHelper::FunctionX("CopyRandomLevel", TOLUA_OnClickCopyRandomLevel);
}

}  // namespace quillon
