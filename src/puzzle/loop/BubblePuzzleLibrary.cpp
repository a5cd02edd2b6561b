// The script library "BubblePuzzle" and the controller's notification hooks with their
// handlers, which turn what happens in a level into labels, sounds and events.
#include <string>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineToolX.h"
#include "app/FWArg.h"
#include "app/GCOptimize.h"
#include "app/GameApp.h"
#include "app/GameDefine.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/board/StarEffectHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/FingerTutorial.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "toolkit/Label.h"
#include "ui/ComplimentEffect.h"
#include "ui/DigitalRoll.h"
#include "ui/OrlUI2DParent.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr float kScoreRollSeconds = 0.8f;
// Pushed as a double: a float 0.1 reads 0.10000000149 in a script.
constexpr double kAnimationSeconds = 0.1;
// This value and the next are the fixed pair that ClickPixelConst(true) puts in place of the
// footer's own defaults.
constexpr float kConstPixelF = 60;
constexpr float kConstPixelSizeF = 64;
constexpr int32_t kMovesLeftShape = 1;
// The moves-left notice's text sits below the notice's centre.
constexpr engine::Vector3 kMovesLeftTextAt{0, -64, 0};

void RaiseEvent(std::string_view name) { OrlUI2DParent::CallOnEvent(name); }

}  // namespace

namespace puzzlelib {
namespace {

// May be null when no controller exists, so the functions below that use it test it first and then
// do nothing or return a fallback value.
BubblePuzzle* PC() { return BubblePuzzle::main; }

// Loads a level by the script's number, which starts at 1 while the package's index starts at 0:
// level 1 is index 0. As in any Lua C function, the returned integer is the number of results,
// here none.
int LoadLevel(lua_State*) {
    BubblePuzzle* pc = PC();
    const int32_t number = LuaRgsHelper::Get<int32_t>(1);
    // The bool argument is read and changes nothing.
    const bool isTuto = LuaRgsHelper::Get<bool>(2);
    // Without a loaded package the data tables hold an empty one, so there is no script
    // error to raise: no number names a level of it.
    const BubbleData::PACKAGE* package = BubbleGlobal::mPackage.get();
    // The index is checked against the package before loading, so a number it does not hold leaves
    // the current level as it is.
    if (pc && package && package->IsValidLevel(number - 1)) pc->LoadLevel(number - 1, isTuto);
    return 0;
}

// Stops both pumps before the board's bubbles are recycled, so that no pump step runs on a board
// being emptied. The pumps stop even when there is no board.
int ClearBubbleBoard(lua_State*) {
    if (BubblePuzzle* pc = PC()) {
        pc->ShowAwardRadishBoard(false);
        pc->StopCoroutine(BubblePuzzle::kCoRotaryWheelPump);
        pc->StopCoroutine(BubblePuzzle::kCoPump);
        if (CrossBoard* board = pc->grid.get()) board->ClearRecycleBubble();
    }
    return 0;
}

// Switches the two shared footer values between the fixed pair and the footer's defaults. They are
// static, so the change reaches whatever reads them and lasts until the next call.
int ClickPixelConst(lua_State*) {
    if (LuaRgsHelper::Get<bool>(1)) {
        BubblesFooter::PixelF = kConstPixelF;
        BubblesFooter::PixelSizeF = kConstPixelSizeF;
    } else {
        BubblesFooter::PixelF = BubblesFooter::k_PixelF;
        BubblesFooter::PixelSizeF = BubblesFooter::k_PixelSizeF;
    }
    return 0;
}

// Swaps the waiting bubbles only while the shooter is at rest and at least two moves remain. With
// one move RefillShooters keeps the next bubble hidden, so there is nothing to swap with.
int CircleChange(lua_State*) {
    BubblePuzzle* pc = PC();
    if (pc && pc->mShooterState == BubblePuzzle::ShooterState::Stay && pc->remainCount > 1) pc->BallChange(false);
    return 0;
}

// The kind is a template argument, so each booster gets its own script function that needs no
// argument. The script receives UseBooster's result, or -1 without a controller.
template <int32_t Kind>
int ClickUse(lua_State*) {
    BubblePuzzle* pc = PC();
    return LuaRgsHelper::Put<int32_t>(pc ? pc->UseBooster(Kind) : -1);
}

int ClickItemCancel(lua_State*) {
    if (BubblePuzzle* pc = PC()) pc->ItemCancel();
    return 0;
}

// The star count, the second argument, is read only when the object carries a StarEffectHandler;
// otherwise the call does nothing.
int ClickGainStars(lua_State*) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (StarEffectHandler* stars = go ? go->GetComponent<StarEffectHandler>() : nullptr) {
        stars->Play(LuaRgsHelper::Get<int32_t>(2));
    }
    return 0;
}

int ClickGameStart(lua_State*) {
    BubblePuzzle* pc = PC();
    if (!pc) return 0;
    pc->mIsGameState = BubblePuzzle::GAME_STATE::PLAY;
    // The type test comes first so that the script may leave the argument out; only an explicit
    // true runs the item tutorial check.
    if (LuaRgsHelper::IsType<bool>(1) && LuaRgsHelper::Get<bool>(1)) pc->CheckItemTutorial();
    return 0;
}

int ClickEndRadish(lua_State*) {
    if (BubblePuzzle* pc = PC()) pc->ShowAwardRadishBoard(false);
    return 0;
}

int ClickSetItemActive(lua_State*) {
    if (BubblePuzzle* pc = PC()) pc->SetItemActiveCallback();
    return 0;
}

// Starts the roll on the given object's DigitalRoll with the current combo score. It does nothing
// when the controller, the object or the component is missing.
int PopComboScoreRoll(lua_State*) {
    BubblePuzzle* pc = PC();
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    DigitalRoll* roll = go ? go->GetComponent<DigitalRoll>() : nullptr;
    if (pc && roll) roll->ResetToBeginning(static_cast<float>(pc->mComboScore.score), kScoreRollSeconds);
    return 0;
}

// Returns the score as the text built by StrComboScore, or nil without a controller, so the script
// has to expect both.
int GetPopComboScore(lua_State*) {
    BubblePuzzle* pc = PC();
    if (!pc) return LuaRgsHelper::PutNil();
    return LuaRgsHelper::Put(BubblePuzzle::StrComboScore(pc->mComboScore, true));
}

// Resumes a failed level: first play state and pumps, then the moves, then any rockets.
int ContinueGame(lua_State*) {
    BubblePuzzle* pc = PC();
    if (!pc) return 0;
    const int32_t moves = LuaRgsHelper::Get<int32_t>(1);
    // Optional: a missing or non-numeric second argument means no rockets.
    const int32_t items = LuaRgsHelper::IsType<int32_t>(2) ? LuaRgsHelper::Get<int32_t>(2) : 0;
    pc->ContinueGame();
    // Must come before the rocket routine. That routine sets the shooter to Wait, which would
    // postpone the refill for these moves.
    pc->AddMove(moves);
    if (items > 0) pc->StartCoroutine(BubblePuzzle::kCoContinueAddItem, pc->CoContinueAddItem(items));
    return 0;
}

// Registered under two script names, ClearAnimation and FadeAnimation, so both give the same
// duration.
int AnimationSeconds(lua_State*) { return LuaRgsHelper::Put<double>(kAnimationSeconds); }

int StartTuto(lua_State*) {
    BubblePuzzle* pc = PC();
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!pc || !go) return 0;
    // The step is optional and defaults to 0.
    const int32_t step = LuaRgsHelper::IsType<int32_t>(2) ? LuaRgsHelper::Get<int32_t>(2) : 0;
    pc->StartTuto(go->GetComponent<FingerTutorial>(), step);
    return 0;
}

// Looks up a resident font by its exact name and pushes it to the script. An unknown name and a
// font that is not loaded both give nil.
int GetBookFont(lua_State*) {
    const std::string name = LuaRgsHelper::Get<std::string>(1);
    const struct {
        std::string_view name;
        // A pointer to the reference and not the object itself, so only the entry that matches has
        // its asset fetched.
        const engine::Ref<engine::Object>* asset;
    } kResident[] = {
        {"LETTERART-1002", &GameResident::LETTERART_1002},     {"LETTERART-2002", &GameResident::LETTERART_2002},
        {"BRISKO-2001", &GameResident::BRISKO_2001},           {"BRISKO-2001-Gray", &GameResident::BRISKO_2001_Gray},
        {"LETTERART-TTF-JP", &GameResident::LETTERART_TTF_JP}, {"LETTERART-TTF-US", &GameResident::LETTERART_TTF_US},
        {"LETTERART-TTF-ZH", &GameResident::LETTERART_TTF_ZH},
    };
    for (const auto& entry : kResident) {
        if (entry.name != name) continue;
        engine::Object* asset = entry.asset->get();
        // Names in the table are unique, so a matching entry with no asset ends the search and
        // falls through to nil.
        if (!asset) break;
        LuaToAddonMgr::Weak::Push(asset);
        return 1;
    }
    return LuaRgsHelper::PutNil();
}

}  // namespace
}  // namespace puzzlelib

// Publishes the library to scripts. The quoted names are what scripts call, so renaming one breaks
// its callers even though the C++ still builds.
void BubblePuzzle::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("LoadLevel", puzzlelib::LoadLevel);
    LuaRgsHelper::FunctionX("ClearBubbleBoard", puzzlelib::ClearBubbleBoard);
    LuaRgsHelper::FunctionX("ClickPixelConst", puzzlelib::ClickPixelConst);
    LuaRgsHelper::FunctionX("CircleChange", puzzlelib::CircleChange);
    // This function and the next two are the same template with different bubble kinds.
    LuaRgsHelper::FunctionX("ClickUseRocket", puzzlelib::ClickUse<BubbleType::Rocket>);
    LuaRgsHelper::FunctionX("ClickUseRainbow", puzzlelib::ClickUse<BubbleType::Rainbow>);
    LuaRgsHelper::FunctionX("ClickUseBomb", puzzlelib::ClickUse<BubbleType::Bomb>);
    LuaRgsHelper::FunctionX("ClickItemCancel", puzzlelib::ClickItemCancel);
    LuaRgsHelper::FunctionX("ClickGainStars", puzzlelib::ClickGainStars);
    LuaRgsHelper::FunctionX("ClickGameStart", puzzlelib::ClickGameStart);
    LuaRgsHelper::FunctionX("ClickEndRadish", puzzlelib::ClickEndRadish);
    LuaRgsHelper::FunctionX("ClickSetItemActive", puzzlelib::ClickSetItemActive);
    LuaRgsHelper::FunctionX("PopComboScoreRoll", puzzlelib::PopComboScoreRoll);
    LuaRgsHelper::FunctionX("GetPopComboScore", puzzlelib::GetPopComboScore);
    LuaRgsHelper::FunctionX("ContinueGame", puzzlelib::ContinueGame);
    LuaRgsHelper::FunctionX("ClearAnimation", puzzlelib::AnimationSeconds);
    LuaRgsHelper::FunctionX("FadeAnimation", puzzlelib::AnimationSeconds);
    LuaRgsHelper::FunctionX("StartTuto", puzzlelib::StartTuto);
    LuaRgsHelper::FunctionX("GetBookFont", puzzlelib::GetBookFont);
}

// Connects the controller's hooks to its own handlers. The lambdas hold a bare `this`, so the
// hooks must not be called after the controller is gone. The level-end code tests a hook before
// calling it and carries on without one.
void BubblePuzzle::WireHooks() {
    OnRemainCount = [this](int32_t value) { OnRemainCountCallback(value); };
    // The callback is moved along the whole way into CoClearStart, which is its final owner.
    OnPuzzleClearStart = [this](std::function<void()> callback) { OnClearStartCallback(std::move(callback)); };
    OnClearRemainCount = [this](int32_t value) { OnClearRemainCountCallback(value); };
    OnPuzzleClear = [this](const ComboPopScore& score) { OnPuzzleClearCallback(score); };
    OnPuzzleReady = [this] { OnPuzzleReadyCallback(); };
    OnPuzzleFail = [this] { OnPuzzleFailCallback(); };
    OnMoveLeft = [this](int32_t count) { OnMoveLeftCallback(count); };
    // Shares its handler with the script function ClickSetItemActive.
    OnItemReset = [this] { SetItemActiveCallback(); };
}

// Shows `value`, but picks the colour from the `remainCount` field. With a warning limit of 5, a
// count of 6 is white without a pop, while 5 and lower are red and pop. AddMove passes the field
// itself, so there the two agree.
void BubblePuzzle::OnRemainCountCallback(int32_t value) {
    toolkit::Label* label = mRemainCount.get();
    if (label) label->set_text(GCOptimize::X_IntToString(value));
    if (remainCount > GameDefine::GetInt(kWarningDefine)) {
        if (label) label->set_color(kWhite);
        return;
    }
    if (label) label->set_color(kRed);
    if (kBallCount) WidgetTweenExtension::DOPopScale(kBallCount.get(), kCounterPop);
}

// Raises the event before the show begins. The callback is handed on rather than called here,
// because the bonus phase has to wait for the show.
void BubblePuzzle::OnClearStartCallback(std::function<void()> callback) {
    RaiseEvent("ZANTIVO_PUZZLE_CLEARSTART");
    StartCoroutine(kCoClearStart, CoClearStart(std::move(callback)));
}

// Counter update for the bonus phase, called per shot and once with 0 by Skip. It leaves the
// colour alone, since running down to 0 is no warning here.
void BubblePuzzle::OnClearRemainCountCallback(int32_t value) {
    if (toolkit::Label* label = mRemainCount.get()) label->set_text(GCOptimize::X_IntToString(value));
    if (kBallCount) WidgetTweenExtension::DOPopScale(kBallCount.get(), kCounterPop);
}

// The score passed in is not used; listeners get only the event's name. The mascot's fade runs on
// separately afterwards.
void BubblePuzzle::OnPuzzleClearCallback(const ComboPopScore&) {
    RaiseEvent("ZANTIVO_PUZZLE_CLEARED");
    StartCoroutine(kCoAnimationRabbitFadeOut, CoAnimationMascotFadeOut());
}

void BubblePuzzle::OnPuzzleReadyCallback() { ShowTutorial(0); }

void BubblePuzzle::OnPuzzleFailCallback() { RaiseEvent("ZANTIVO_PUZZLE_FAIL"); }

// Tests for equality, so on the way down the notice comes once: with a limit of 5 it shows at 5
// and not at 4. A level that begins with exactly 5 moves shows none at that count. AddMove also
// calls this, so going from 0 to 5 by a continue shows it when the level began with another count.
void BubblePuzzle::OnMoveLeftCallback(int32_t count) {
    if (count != GameDefine::GetInt(kWarningDefine) || count == mInitCount) return;
    if (toolkit::Label* label = mRemainCount.get()) label->set_color(kRed);
    AudioSourceMgr::PlaySound(kMoveLeftSound, false, 0, 0, 0);
    if (ComplimentEffect* notice = ComplimentEffect::CreateMovesLeft(kEffectBoard.get(), kMovesLeftShape)) {
        if (engine::Transform* text = notice->mComboTrans.get()) text->set_localPosition(kMovesLeftTextAt);
        engine::Transform* t = notice->mTrans.get();
        t->set_localScale(engine::Vector3::one());
        // Sets the world position after the notice was created under the effect board, so that
        // parent's own offset does not shift it.
        t->set_position(engine::Vector3::zero());
        // Played last, when scale and position are in place.
        notice->Play();
    }
}

}  // namespace quillon
