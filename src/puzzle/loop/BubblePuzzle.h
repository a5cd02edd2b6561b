// The puzzle controller: one scene component on the playing screen that plays one level
// at a time on the board lattice. It owns the level being played, the turn pump, the
// aiming state, the level's score record and the handles of the animations still
// running; the board, the view objects and the monsters reach it through `main`. Scripts
// drive it through the library "BubblePuzzle"; it answers through the event bus.
//
// It also holds the kind tests, class operations that take a cell kind (the `t` of a
// cell record) or a view object and read no board state, and the line distance of the
// rocket area. Touches aim and fire the loaded shooter; its flight lands it on the
// lattice for the turn pump; the shooter queue refills the muzzle. The rules that end a
// turn (drop, combos, monster rounds, the level end, boosters, tutorial) come with their
// own code; until then the controller runs stand-ins with their interface that record
// their calls (PlaceholderLog). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <lua.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/SharedList.h"
#include "app/TaskCoroutine.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "puzzle/board/BlockPoint.h"
#include "puzzle/board/BubbleData.h"
#include "puzzle/loop/ComboPopScore.h"
#include "puzzle/loop/GamePump.h"
#include "puzzle/loop/MatchWaves.h"
#include "puzzle/loop/TutorialData.h"
#include "ui/ITouchEvent.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine
namespace toolkit {
class Label;
class Sprite;
class Widget;
}  // namespace toolkit
namespace engine {
class Transform;
}

namespace quillon {

class BubbleProgress;
class BubbleWidget;
class CrossBoard;
class FingerTutorial;
class GuideAreaHandler;
class ItemStateHandler;

class BubblePuzzle : public engine::Behaviour {
    ENGINE_TYPE(BubblePuzzle, engine::Behaviour, "")
public:
    enum class GAME_STATE : uint8_t { PENDING = 0, PLAY = 1, PAUSE = 2, FINAL = 3, OVER = 4 };
    enum class ShooterState : uint8_t { Wait = 0, Stay = 1, Move = 2, Park = 3, None = 4 };
    enum class BallChangeState : uint8_t { None = 0, Change = 1 };

    // A running routine and the view it animates (falling bubbles, bonus shots).
    struct RoutineEntry {
        engine::Coroutine routine;
        engine::Ref<BubbleWidget> bubble;
    };
    using RoutineMap = std::vector<RoutineEntry>;

    // The touch receiver of the playing screen: claims the fingers that go down on the
    // board while moves are left and follows the first of them.
    class CONTROL_T final : public ITouchEvent {
    public:
        bool OnTouchBegin(int32_t fingerId, engine::Vector2 pos) override;
        void OnTouchMove(int32_t fingerId, engine::Vector2 pos) override;
        void OnTouchEnd(int32_t fingerId, engine::Vector2 pos) override;
        void OnMouseButtonDown();
        bool GetIsMouseButtonDown(int32_t index) const { return mTouchIndex == index; }
        bool GetIsMouseButtonUp() const { return mTouchIndex == -1; }

        engine::Vector2 mLastPos{};  // screen position of the tracked finger
        int32_t mTouchIndex = -1;    // the tracked finger; −1 for none
        BubblePuzzle* mPuzzle = nullptr;
        engine::Rect mTouchBoard{};  // the aimable area: the draw area less its bottom strip
        engine::Rect mTouchArea{};   // the whole draw area
        bool mIsTouchArea = false;   // the last reported position lies in mTouchBoard

    private:
        bool InTouchBoard(engine::Vector2 pos) const;
    };

    // The landing cell of the last computed aim.
    struct ParkingStateInfo {
        engine::Vector3 mParkingPosition{};  // the cell centre half a column on along the final direction
        BlockPoint mParkingPoint{};
        // Whether the last computation found a cell; when it did not, the cell above is
        // an older aim's and no shot may land there.
        bool mIsParkingFound = false;
    };

    // The running controller; none outside a playing screen.
    static inline BubblePuzzle* main = nullptr;
    static constexpr std::string_view libName = "BubblePuzzle";
    // The free-booster award: the item ids it may offer, and their roll.
    static constexpr int32_t kAwardBomb = 21001;
    static constexpr int32_t kAwardRocket = 21002;
    static constexpr int32_t kAwardRainbow = 21003;
    static constexpr std::string_view kCoRadishBoard = "CoRadishBoard";
    static constexpr std::array<int32_t, 10> d_RadishRoll{21001, 21002, 21003, 21003, 21003,
                                                          21003, 21003, 21003, 21003, 21003};
    // The path buffer of monster moves.
    static inline std::array<engine::Vector3, 3> array3{};
    static constexpr float EffectSpace = 0.12f;
    static constexpr float P_EffectSpace2 = 0.1f;

    // Routine names: the first three are started and stopped by name.
    static constexpr std::string_view kCoPump = "CoPump";
    static constexpr std::string_view kCoRotaryWheelPump = "CoRotaryWheelPump";
    static constexpr std::string_view kCoClearAnimation = "CoClearAnimation";
    static constexpr std::string_view kCoGenerateBoard = "CoGenerateBoard";
    static constexpr std::string_view kCoBoardPosition = "CoBoardPosition";

    // Sounds and events of the level start and the moves-left warning.
    static constexpr int32_t kReadySound = 655;
    static constexpr int32_t kReadyValue = 700;
    static constexpr int32_t kMoveLeftSound = 641;
    static constexpr int kWarningDefine = 521;
    static constexpr int kKeyCapDefine = 522;
    static constexpr float kCounterPop = 1.2f;
    // The board scroll: rows per second, and how much sooner than its end a long scroll
    // lets its routine go on.
    static constexpr float kScrollRowsPerSecond = 15;
    static constexpr float kScrollEarly = 0.38f;
    static constexpr int32_t kAimDots = 40;

    // Touch and aim.
    static constexpr std::string_view kGuideBallTemplate = "addons/briskos/ColorGuide";
    static constexpr std::string_view kTreeStumpTag = "TreeStump";
    static constexpr float kTouchStripHeight = 180;
    static constexpr float kMinAimAngle = 10;
    static constexpr float kMaxAimAngle = 170;
    // A release this soon after the last change of aim may be the lifting finger's jump.
    static constexpr float kReleaseGuardTime = 0.15f;
    static constexpr float kReleaseGuardAngle = 30;
    static constexpr float kFlowStep = 0.04f;
    static constexpr float kDotPullBack = 0.12f;
    static constexpr int32_t kMaxReflections = 20;
    static constexpr float kTitleFadeAlpha = 0.12f;
    static constexpr float kTitleFadeOut = 0.3f;
    static constexpr float kTitleFadeIn = 0.8f;
    static constexpr float kBobDuration = 1.2f;
    static constexpr float kBobDelay = 0.2f;
    static constexpr float kBobOffset = 4;

    // The shot: path points per second, its routine and sounds.
    static constexpr float kShotPointsPerSecond = 90;
    static constexpr std::string_view kCoShoot = "CoShoot";
    static constexpr std::string_view kCoAnimationOvergo = "CoAnimationOvergo";
    static constexpr std::string_view kCoAnimationOvergoParking = "CoAnimationOvergoParking";
    static constexpr std::string_view kTurretShootState = "TurretShoot";
    static constexpr int32_t kBombLaunchSound = 642;
    static constexpr int32_t kNormalLaunchSound = 643;
    static constexpr int32_t kRainbowLaunchSound = 644;
    static constexpr int32_t kRocketLaunchSound = 645;
    static constexpr int32_t kWallSound = 627;
    static constexpr float kRocketShockReach = 2;

    // The shooter queue.
    static constexpr int32_t kBallChangeSound = 602;
    static constexpr float kQueueMoveTime = 0.3f;
    static constexpr float kNextGrowTime = 0.2f;
    static constexpr int32_t kItemArmSound = 640;

    BubblePuzzle();
    ~BubblePuzzle() override;
    static void DescribeFields(engine::FieldList& fields);

    // Level load and start.
    // Level `index` (0-based) of the loaded package: an index outside the package or an
    // empty slot does nothing (the first is logged).
    void LoadLevel(int32_t index, bool isTuto = false);
    void BoardHighYInit();
    void Init();
    void GameStart() { mIsGameState = GAME_STATE::PLAY; }
    bool GetIsGameStart() const { return mIsGameState == GAME_STATE::PLAY; }
    bool GetIsGamePending() const { return mIsGameState == GAME_STATE::PENDING; }
    bool IsFailLevel() const { return remainCount <= 0; }
    bool IsAllBubbleStable() const { return mComboScore.matchBubbles.empty(); }
    void MoveFast();
    void SetReadyEffect(BubbleWidget* bubble, bool isActive);
    // Raised by every Init: completions of routines of an older level compare it and only
    // give their view back to the pool.
    uint32_t LevelGeneration() const { return mLevelGeneration; }

    // The turn pump.
    void Park();
    void GameGoMatch();
    engine::Routine CoPump();

    // Board generation and scroll.
    void InitEffectBoard();
    void InitBoard();
    engine::Routine CoGenerateBoard();
    void InitClearBubbles();
    void GenerateBoard();
    void CheckGateKeeperSprite(const BubbleData::Bubble& bubble);
    void CoGenerateBoardCompleteFunc();
    void BoardPosition(bool isStart, std::function<void(float)> returnTime = nullptr);
    engine::Routine CoBoardPosition(bool isStart, std::function<void(float)> returnTime);
    void SetBoardPanelClipping(int32_t value);
    // The scroll's target and duration from where the lattice stands now; the level-start
    // slide begins one visible board height lower.
    engine::Vector3 BoardScrollTarget();

    // Cell lookups for other components.
    BubbleWidget* GetGridPointGameObject(const BlockPoint& point) const;
    // For each cell in order, the object of its bubble; (−1, −1) is the shooter. An empty
    // cell appends nothing.
    void GetGridPointsGameObject(SharedList<engine::GameObject*>& list, std::span<const BlockPoint> array) const;

    // Frees the cells of a dead monster: the proxies of its body pop, its cell, cover and
    // creator leave the lattice (the cover and the creator back to the pool; the cell's own
    // object goes at the end of the death sequence) and the cell leaves the monster list.
    void BossAIBubble_DeadGrid(BubbleWidget* bubbleItem);
    // Pops the body proxies of the monster around it (a worm's in its three rows).
    void BossAIBubble_SetGridUnlink(BubbleWidget* bubbleItem);
    // Pops, without points, the proxies in `cells` that belong to this monster.
    void DoMatchBoxingAIBubble(BubbleWidget* bubbleItem, const SharedList<BlockPoint>& cells);

    // Match areas. A list of waves of view objects; wave 0 holds the start bubble.
    using MatchWaves = ::quillon::MatchWaves;
    using MatchWave = MatchWaves::Wave;
    using BubbleQueue = SharedList<BubbleWidget*>;
    using PointList = SharedList<BlockPoint>;
    // Whether `bubble` belongs to a flood of `matchColor` by its colours.
    static bool IsMatchTarget(const BubbleWidget* bubble, int32_t matchColor);
    // The flood of `matchColor` from `bubble` in waves, each bubble given its delay.
    MatchWaves GetWaveMatchBubble(BubbleWidget* bubble, int32_t matchColor, bool isContainCopyBubble);
    // The area `bubble` sets off by its kind, its bubbles marked; `matchWaveBubbles` is read
    // only, so a bubble already queued keeps its delay.
    MatchWaves GetMatchArea(BubbleWidget* bubble, int32_t matchColor, float offsetTime, bool isContainCopyBubble,
                            const BubbleQueue& matchWaveBubbles);
    // The floods of every colour of `targetBubble` merged wave by wave; with `isMatch`
    // false nothing is marked.
    MatchWaves GetColorTypeWaveMatchBubbles(bool isMatch, BubbleWidget* targetBubble, float offsetTime);
    // The cells a paper plane may hit, `remainPointsList` cleared first; none of
    // `extraList` (when given).
    void GetPaperPlaneRemainPointsList(PointList& remainPointsList, const BubbleQueue* extraList,
                                       bool extraNoCover) const;
    // Appends the cells along the current aim that a rocket hits.
    void GetRocketArea(PointList& list) const;

    // Match resolution: every pop of the landed shot is issued in this one call.
    void Match();
    // Whether the shot's colour flood holds more than two counted bubbles.
    bool IsMatchable(BubbleWidget* shot) const;
    // Whether the bubble goes on to its pop; removes and pops a cover the hit destroys.
    bool MatchCover(BubbleWidget* bubble, int32_t x, int32_t y);
    void MatchCreator(BubbleWidget* bubble, int32_t x, int32_t y);
    // Pops the cover of (x, y) at once, with points.
    void MatchCoverEffect(int32_t x, int32_t y);
    // Whole milliseconds of the delays' difference, rounded up; above 0 swaps.
    static int32_t CoEffectTimeArraySort(BubbleWidget* const& left, BubbleWidget* const& right);
    static void NonFunction(float) {}
    engine::Routine CoSpikeBubble(BubbleWidget* shot);
    engine::Routine CoMatchEffect(BubbleQueue* waveMatchBubbles, int32_t efxSoundIndex, BubbleQueue* matchBubbles);
    // Completions of the pops (see the table in BubblePuzzleMatch.cpp).
    static void CoAnimationMatchCompleteFunc(BubbleWidget* bubble, int32_t points);
    static void CoAnimationMatch2CompleteFunc(BubbleWidget* bubble, int32_t points);
    static void CoAnimationMatch3CompleteFunc(BubbleWidget* bubble, int32_t points);
    static void CoAnimationLeavesCompleteFunc(BubbleWidget* bubble, int32_t points);
    // The proxies of a multi-cell piece pop with it (unscored), or recolour with a dyed
    // balloon; a paper plane's balloon keeps them until the plane crashes.
    void SetGridUnlinkIceCube(BubbleWidget* bubble);
    void SetGridUnlinkWood(BubbleWidget* bubble);
    void SetGridUnlinkLargeBalloon(BubbleWidget* bubble);
    void SetGridDyeingLargeBalloon(BubbleWidget* bubble, int32_t color);
    void PaperPlaneCrashWithGridUnlinkLargeBalloon(BubbleWidget* bubble);
    // A copy bubble turns into a plain bubble of the colour it took.
    void AnimationMatchCopyBubble(BubbleWidget* bubble);

    // Scores and combos.
    void SetPopCombo();
    void SetDropCombo(float offsetTime);
    engine::Routine CoPopComboAnimation(float returnTime);
    engine::Routine CoDropComboAnimation(float offsetTime);
    // The praise kind for `count` bubbles (COMPLIMENT), −1 below 6; from 6 to 12 one
    // seeded draw.
    static int32_t ComplimentKind(int32_t count);
    static engine::Vector3 GetComboPosition(std::span<const engine::Vector3> positions);
    static std::string StrComboScore(const ComboPopScore& popScore, bool endPopScore);
    void CheckComboBooster();
    // After every change of the level score: the HUD text and the star gauge.
    void ScoreChanged();

    // Level end.
    static constexpr int32_t kBonusShotPoints = 500;
    static constexpr int32_t kBoosterShotPoints = 2500;
    static constexpr int32_t kSmallClearSound = 601;
    static constexpr int32_t kMidClearSound = 603;
    static constexpr int32_t kBigClearSound = 604;
    static constexpr std::string_view kCoClearStart = "CoClearStart";
    static constexpr std::string_view kCoClearCoroutine = "CoClearCoroutine";
    static constexpr std::string_view kCoExecuteFail = "CoExecuteFail";
    static constexpr std::string_view kCoContinueAddItem = "CoContinueAddItem";
    static constexpr std::string_view kCoAnimationRabbitFadeOut = "CoAnimationRabbitFadeOut";
    static constexpr std::string_view kCoAddMoveRefill = "CoAddMoveRefill";
    static constexpr std::string_view kCoDropBubble = "CoDropBubble";
    // With `isClearPump`, also arms the clear step (0.32 s in a gate-keeper level).
    bool IsClear(bool isClearPump);
    void ExecuteBonusTime();
    engine::Routine CoClearStart(std::function<void()> callback);
    engine::Routine CoClearAnimation();
    engine::Routine CoClearCoroutine(engine::Routine routine, BubbleWidget* bubble);
    static void CoClearAnimationCompleteFunc(BubbleWidget* handler, int32_t score);
    static void CoClearAnimation2CompleteFunc(BubbleWidget* handler, int32_t score);
    // Reports the clear, once per level.
    void EndGame();
    void Skip();
    void ExecuteFail();
    engine::Routine CoExecuteFail();
    void ContinueGame();
    // A negative count adds nothing; outside the `Stay` shooter state the moves count at
    // once and the shooters refill at the first frame the state is `Stay`.
    void AddMove(int32_t addMoveCount);
    engine::Routine CoContinueAddItem(int32_t count);
    static void FadeOut(toolkit::Widget* widget, float duration);
    engine::Routine CoAnimationMascotFadeOut();
    // Sound 604 above 11, 603 above 6, else 601.
    static int32_t MatchSoundByCount(int32_t count);

    // Per-turn changes (BubblePuzzleChange.cpp). Each reports 0.3 s to `returnTime`
    // (when given) once it changed something: morph bubbles on screen take new colours
    // from those near the lower edge, ghosts and spikes switch.
    void ChangeMorphBubble(void (*returnTime)(float));
    void ChangeGhostBubble(void (*returnTime)(float));
    void ChangeSpikeBubble(void (*returnTime)(float));
    // The flow particles of every water bomb, and of every copy bubble, after a scroll.
    void ChangeWaterBombBubble(bool isLoop);
    void ChangeColorCopyBubble(bool isLoop);
    // The cloud step: clouds with no settled neighbour are marked, then popped with
    // points; the step waits 0.5 s when any popped, else 0.
    void SetRemainCloudState();
    void CloudBubble(CloudPump* returnTime);
    // The create step for one creator kind: each creator on or below the first visible
    // row lays `toType` into its cell and moves to a neighbour.
    void CreateBubble(int32_t fromType, int32_t toType, void (*returnTime)(float));
    void MoveCreator(BubbleWidget* fromBubble, BubbleWidget* toBubble, int32_t fromType);
    // The bubbles within two rings of the landing cell bounce away from it and back.
    void BounceBubbles();
    void Bounce(BubbleWidget* bubbleItem, const engine::Vector3& offset, float offsetFloat);

    // Floating bubbles and drop (BubblePuzzleDrop.cpp).
    using DropList = SharedList<engine::Ref<BubbleWidget>>;
    // Appends the floating bubbles, each set to `Drop`.
    void GetUnlinkBubbles(DropList& unLinkBubble);
    // Takes the floating bubbles off the board into the match step's three lists.
    void SetUnlinkBubbles();
    // Sorts `found` into falling groups (a creator joins its bubble's group or falls on
    // its own), flights and collectables, and empties their cells in all three layers.
    void TakeUnlinkBubbles(const DropList& found, MatchPump::DropMap& drops, MatchPump::BubbleList& wings,
                           MatchPump::BubbleList& items);
    // Starts the flights, collections, plane hits and the fall; `returnTime` gets the
    // time the fall reports (0 without one). The lists are emptied.
    void Drop(MatchPump::DropMap& dropBubbles, MatchPump::BubbleList& wingBubbles,
              MatchPump::BubbleList& itemPlusBubbles, std::function<void(float)> returnTime);
    // Flights to the free edge cells `points`; a wing or monster for which none is left
    // joins `dropBubbles`.
    void AnimationWing(PointList& points, MatchPump::BubbleList& wingBubbles, MatchPump::DropMap& dropBubbles);
    static bool CheckIfPaperPlaneNeeded(const MatchPump::BubbleList& paperPlaneList);
    // The turn's fall over the dictionary, which it empties in its first step.
    engine::Routine CoDropBubble(MatchPump::DropMap& dropBubbles, std::function<void(float)> returnTime);
    // The level-clear fall, consuming `dropBubbles` from its front; the caller keeps the
    // list until the routine has ended.
    engine::Routine CoDropBubble(DropList& dropBubbles, std::function<void(float)> returnTime);
    // Runs one fall, listed in `mDropCoroutines` while it runs.
    engine::Routine CoDropCoroutine(engine::Routine dropCoroutine, BubbleWidget* dropBubble);
    static void CoDropBubbleCompleteFunc(BubbleWidget* handler, int32_t score);
    // 2 s after a plane hit: the floating check, then the end step unless a shot has
    // parked since `parkTurn`.
    static engine::Routine CoDropRotaryUnlinkBubbles(engine::Ref<BubblePuzzle> self, uint32_t generation,
                                                     uint32_t parkTurn);
    // Shots parked since the controller was made.
    uint32_t ParkTurn() const { return mParkTurn; }

    // Stand-ins of the rules still to come, with their interface.
    void BossAIBubble_CheckRound(bool isStart);
    // True offers the award (when the board is not shown and the roll is not withdrawn);
    // false closes the board and starts the cool-down.
    void ShowAwardRadishBoard(bool isActive);
    engine::Routine CoAnimateRadishPopup(int32_t itemType);
    bool IsAwardWithdrawn(int32_t item) const;
    // Boosters. The booster buttons' command: −1 when it cannot be armed now, −2 with
    // no stock outside its free level, 0 when armed.
    int32_t UseBooster(int32_t kind);
    void BallBomb(bool isActiveCancel);
    void BallRocket(bool isActiveCancel);
    void BallRainbow(bool isActiveCancel);
    void BallLightning(bool isActiveCancel);
    void CreateItemShooter(const std::shared_ptr<BubbleData::Bubble>& initShooter, bool isActiveCancel);
    void ItemCancel();
    int32_t CurrentItemType() const;
    bool IsItemActive(int32_t type) const;
    void CheckUnlockItem();
    void SetItemActiveCallback();
    bool UseItem();
    // The booster area preview: the markers for a landing at `point` of `shooter`, and
    // their showing.
    void ShowGuideArea(const BlockPoint& point, BubbleWidget* shooter);
    void GuideAreaActive(bool isActive);
    // Drops one bubble off the board as a lone falling bubble.
    void SetRotaryUnlinkHitBubble(BubbleWidget* bubble);

    // The in-puzzle tutorial (BubblePuzzleTutorial.cpp). Offers the step of the current
    // level to the scripts ("ZANTIVO_INIT_TUTORIAL"), else raises the ready event.
    void ShowTutorial(int32_t step);
    void GameStartTutorial() { ShowTutorial(0); }
    // The booster levels' step 2, once, before their first shot.
    void CheckItemTutorial();
    void ShowItemPopupTutorial();
    // Stops the running step and fills `fingerTutor` (may be none) with step `step` once
    // the shooter no longer waits.
    void StartTuto(FingerTutorial* fingerTutor, int32_t step);
    engine::Routine CoStartTutorial(engine::Ref<FingerTutorial> fingerTutor, int32_t step);
    void CloseTutorial();
    void CoStartTutorialCompleteCallback(const TutorialData::Tutorial& tutorial, int32_t step,
                                         ShooterState prevShooterState);
    // Aims the shooter at the world point `pos` and redraws the aim line.
    void TutorialGuide(const engine::Vector3& pos);

    // Rotary wheels (BubblePuzzleWheel.cpp).
    // Every 3 s of play: the on-screen wheels turn, then what lost its hold drops.
    engine::Routine CoRotaryWheelPump();
    // Turns every wheel whose square overlaps the aimable area one step; sound 704 once.
    void SetRotaryWheelBubble();
    // One clockwise step of the ring around the wheel's cell.
    void CoRoundRotaryWheels(BubbleWidget* rotaryBubble);
    // Drops the bubbles that no longer hang from the top.
    void SetRotaryUnlinkBubbles();

    // Touch input and aiming.
    void BubbleWingInit();
    void BubbleControlInit();
    void ConstraitTouchBoard();
    // A screen point in the top frame's space with the board's scroll taken out.
    engine::Vector3 ScreenPointToLocal(engine::Vector2 point) const;
    void MouseTouch();
    void SetShooterDirection(const engine::Vector3& touchPos, const engine::Vector3& startPos);
    static float GetAngle(const engine::Vector3& direction1, const engine::Vector3& direction2);
    void DirectionActive(bool isActive, BubbleWidget* shooter);
    void AnimateTitleBoardFade(bool isFadeIn);
    engine::GameObject* CreateGuideBall(engine::GameObject* parent);
    void ExternalSetShooterState(ShooterState byState);
    void ExcludeParkSetShooterState(ShooterState byState);
    // The shooter that aiming works with: the armed booster, else the loaded bubble.
    BubbleWidget* ActiveShooter() const;

    // Aim line and landing cell.
    void DirectionMove(BubbleWidget* shooter);
    void SetParkingPosition(BubbleWidget* shooter);
    void BossAIBubble_EyeFromShoot();
    bool IsCollidingBubble(const engine::Vector3& startPos, const engine::Vector3& endPos, float radius) const;

    // Shot flight.
    void Shoot();
    engine::Routine CoShoot(float parkTime);

    // Shooter queue.
    void InitShooter();
    void GenerateShooter(bool startGame, bool isChangeBallState);
    void CreateShooter(bool startGame, SharedList<int32_t>& colors, bool isChangeBallState);
    void CreateNextShooter(bool startGame, SharedList<int32_t>& colors, bool bEdge);
    void CheckActiveShooter();
    void CheckRemainColorShooter();
    void PushShooter(const std::shared_ptr<BubbleData::Bubble>& item);
    void BallChange(bool isForce);
    void CoBallChangeCompleteCallback();
    void CoPushShooterCompleteCallback();
    void CoAppearShooterCompleteCallback();
    void CoAnimationBackCompleteCallback();
    void CoChangeNextCompleteCallback();
    void ArmItem(int32_t kind, bool isActiveCancel);
    void CoAppearItemShooterCompleteCallback();
    // The appear animation of `bubble` to `scale`, or with 0 its disappear animation.
    void AppearShooter(BubbleWidget* bubble, float scale, std::function<void()> done);
    float GetIsShootScale() const;
    float GetIsNextScale() const;
    float GetIsThirdScale() const;
    engine::Routine CoWobrinCharAnimation();

    // Notification hooks and their handlers.
    void OnRemainCountCallback(int32_t value);
    void OnClearStartCallback(std::function<void()> callback);
    void OnClearRemainCountCallback(int32_t value);
    void OnPuzzleClearCallback(const ComboPopScore& score);
    void OnPuzzleReadyCallback();
    void OnPuzzleFailCallback();
    void OnMoveLeftCallback(int32_t count);

    // Scene-assigned objects.
    engine::Ref<engine::GameObject> kCrossControl;
    engine::Ref<engine::GameObject> kSpinnerBoard;
    engine::Ref<engine::GameObject> kGreatBoard;  // parent of the score labels and notices
    engine::Ref<engine::GameObject> kComboControl;
    engine::Ref<engine::GameObject> kGainStarBoard;
    engine::Ref<engine::GameObject> kGoldBoard;
    engine::Ref<engine::GameObject> kShooterBoard;
    engine::Ref<engine::GameObject> kDIRECTION;
    engine::Ref<engine::GameObject> kEffectBoard;  // parent of the bursts; emptied by Init
    engine::Ref<engine::GameObject> kBallCount;
    engine::Ref<engine::GameObject> kRibbonControl;
    engine::Ref<engine::GameObject> GroundTree;
    engine::Ref<engine::GameObject> RECYCLE;
    engine::Ref<engine::GameObject> TurretControl;
    engine::Ref<engine::GameObject> kCurrentPosition;
    engine::Ref<engine::GameObject> kNextPosition;
    engine::Ref<engine::GameObject> kThirdPosition;
    engine::Ref<engine::GameObject> kLeftPosition;
    engine::Ref<engine::GameObject> kBallChangePosition;
    engine::Ref<engine::GameObject> kDropPosition;
    engine::Ref<engine::GameObject> kShooterUpDown;
    engine::Ref<engine::GameObject> kCoinsPosition;
    engine::Ref<engine::GameObject> kSilverItemPosition;
    engine::Ref<engine::GameObject> kPackboxPosition;
    engine::Ref<engine::GameObject> kBombItemPosition;
    engine::Ref<engine::GameObject> kRocketItemPosition;
    engine::Ref<engine::GameObject> kRainbowItemPosition;
    engine::Ref<engine::GameObject> itemForm;
    engine::Ref<engine::GameObject> itemCancel;
    engine::Ref<engine::GameObject> itemChange;

    // Board and level.
    engine::Ref<CrossBoard> grid;  // the board the level is played on
    std::shared_ptr<BubbleData::LEVEL> mCurrentLevel;
    int32_t mBoardHighY = 0;
    int32_t minX = -5, maxX = 5, minY = -5, maxY = 5;
    engine::Coroutine mBoardCoroutine;
    std::vector<int32_t> mBossIDList;

    // Turn pump.
    GamePump* mCurrentPump = nullptr;
    IdlePump mIdlePump;
    MatchPump mMatchPump;
    CreateBubblePump mCreatePump;
    CloudPump mCloudPump;
    EndPump mEndPump;
    ClearStatePump mClearPump;
    FailPump mFailPump;
    bool mIsEnabledPump = false;
    RotaryWheelPump mRotaryWheelPump;
    bool mIsRotaryWheelPump = false;

    // Level progress.
    int32_t remainCount = 0;
    int32_t mInitCount = 0;
    GAME_STATE mIsGameState = GAME_STATE::PLAY;
    bool mIsStart = false;

    // Score.
    ComboPopScore mComboScore;
    engine::Ref<BubbleProgress> mBubProgress;
    engine::Ref<toolkit::Label> mComboText;
    engine::Ref<toolkit::Sprite> mComboGateKeeper;
    int32_t mBoosterComboCount = 7;

    // Running animations.
    RoutineMap mDropCoroutines;
    RoutineMap mClearCoroutines;
    std::vector<engine::Ref<BubbleWidget>> mClearBubbles;

    // Shooter, aiming and input.
    ShooterState mShooterState = ShooterState::Stay;
    BallChangeState mBallChangeState = BallChangeState::None;
    engine::Ref<BubbleWidget> mShooter;
    engine::Ref<BubbleWidget> mNextShooter;
    engine::Ref<BubbleWidget> mThirdShooter;
    engine::Ref<BubbleWidget> mItemShooter;
    engine::Ref<BubbleWidget> moveShooter;  // the shot in flight
    std::shared_ptr<BubbleData::Bubble> mShooterBubble;
    std::shared_ptr<BubbleData::Bubble> mNextShooterBubble;
    std::shared_ptr<BubbleData::Bubble> mThirdShooterBubble;
    engine::Vector3 mShooterDirection{};
    engine::Vector3 prevShooterDirection{};
    engine::Vector3 prev2ShooterDirection{};
    float mFlowOffset = 0;
    std::vector<engine::Vector3> mLeadMovePath;
    std::vector<engine::Ref<engine::GameObject>> mLeadDirections;
    std::array<engine::Vector3, kAimDots> mDotPositions{};  // where the dots were put, in the top frame
    int32_t mDirectionCount = 0;
    int32_t reflectCount = 0;
    std::vector<int32_t> mBounceSound;
    std::vector<int32_t> mColorList;
    int32_t mCalculateColorLineCount = 8;
    int32_t mShooterBubbleCreateCount = 0;
    float mTouchTime = 0;
    engine::Ref<engine::Camera> mCam;
    float mNextScale = 0.8f;
    float mThirdScale = 0.72f;
    engine::Ref<engine::GameObject> mTurretCore;
    engine::Ref<engine::Animator> mTurretController;
    engine::Ref<toolkit::Label> mRemainCount;  // the moves label
    ParkingStateInfo mParkingState;
    std::unique_ptr<CONTROL_T> mTouchCtrl;

    // Boosters and the free-booster award.
    bool mIsUnlockBomb = false;
    bool mIsUnlockRainbow = false;
    bool mIsUnlockRocket = false;
    engine::Ref<ItemStateHandler> mBombItemState;
    engine::Ref<ItemStateHandler> mRocketItemState;
    engine::Ref<ItemStateHandler> mRainbowItemState;
    int32_t commonShootCount = 0;
    int32_t mShooterAwardCount = 0;
    uint64_t mRadishAwardTick = 0;  // engine::Time::tickMs(), never the wrapping 32-bit count
    engine::Ref<engine::GameObject> mRadishBoard;

    // Tutorial.
    engine::Coroutine mTutorialCoroutine;
    // Booster area preview: the markers of the last aim, reused by the next.
    std::vector<engine::Ref<GuideAreaHandler>> mGuideAreas;

    // Notification hooks.
    std::function<void(int32_t)> OnRemainCount;
    std::function<void(int32_t)> OnMoveLeft;
    std::function<void(int32_t)> OnClearRemainCount;
    std::function<void(std::function<void()>)> OnPuzzleClearStart;
    std::function<void(const ComboPopScore&)> OnPuzzleClear;
    std::function<void()> OnPuzzleFail;
    std::function<void()> OnPuzzleReady;
    std::function<void()> OnItemReset;

    static bool IsIceCubeBubble(int32_t t);
    static bool IsLightningType(int32_t t);
    static bool IsBombBubble(int32_t t);
    static bool IsRainbowBubble(int32_t t);
    static bool IsWoodBubble(int32_t t);
    static bool IsRocketBubble(int32_t t);
    static bool IsLargeBalloon(int32_t t);
    static bool IsPaperPlane(int32_t t);
    static bool IsLargeWormBubble(int32_t t);
    static bool IsLargeTreeBalloon(int32_t t);
    static bool IsLargeOwlBubble(int32_t t);
    static bool IsLargeSnakeBubble(int32_t t);
    // The booster bubbles: bomb, rainbow, rocket.
    static bool IsItemBubble(int32_t t);
    static bool IsChargingBubble(int32_t t);
    // The collectables.
    static bool IsItemPlusBubble(int32_t t);
    // The kinds with a match area of their own.
    static bool IsSpecialBubble(int32_t t);
    // Set off by a shot landing beside them; a shot of such a kind takes its area whether
    // or not it matches.
    static bool IsMatchableWithoutColor(int32_t t);
    // A matchless shot landing beside one of these bursts it.
    static bool IsAroundMatchBubble(int32_t t);
    // The kinds a plain pop may destroy and through whose covers a colour flood passes;
    // the others give way only to the lightning, bomb and rocket areas. Kind 1000 counts
    // (`CrossBoard::cColorKind1000`).
    static bool IsDestroyType(int32_t t);

    // Tests of view objects (defined beside the view object). Whether the resolution may
    // pop the bubble: a lightning, bomb or rocket area, else `IsDestroyType` of its kind.
    static bool IsAroundMatchState(const BubbleWidget* bubble);
    // Whether a pop of `bubble` removes `cover`.
    static bool IsDeleteCover(const BubbleWidget* cover, const BubbleWidget* bubble);

    // The distance of c from the straight line through a and b, from the triangle's
    // side lengths.
    static float CalcDistance(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c);

    // Opens the script library "BubblePuzzle" with its nineteen functions.
    static void Register(lua_State* state);

protected:
    void Awake() override;
    // The per-frame input step.
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Stops a running routine of `map` and gives its view back to the pool; empties it.
    void StopRoutines(RoutineMap& map);
    void StopBoardScroll();
    void WireHooks();
    void PayComboBonus(int32_t bonus, const engine::Vector3& at);
    // Starts `routine` as a bonus shot of `bubble`, kept in mClearCoroutines while it runs.
    void TrackClearRoutine(engine::Routine routine, BubbleWidget* bubble);
    // Out of mClearBubbles and back to the pool.
    void ReleaseClearBubble(BubbleWidget* bubble);
    void StopClearRoutines();
    static void CompleteBonusShot(BubbleWidget* handler, int32_t score, bool last);
    // The shooter, else the next, else the third bubble, else a new one of a level colour.
    BubbleWidget* TakeBonusBubble();
    void StartClearFall(DropList& bubbles);
    void ClearFallCallback(float dropTime);
    void StartBonusShot(BubbleWidget* bubble, int32_t sound, const engine::Vector3& origin, bool last);
    engine::Routine CoAddMoveRefill();
    void RefillShooters(int32_t old);
    void ShowCompliment(int32_t kind, const engine::Vector3& at, const engine::Vector3& textAt);
    // Starts a pop routine of `bubble` on this object under `name`, stamped with the level.
    void StartPop(std::string_view name, BubbleWidget* bubble, engine::Routine routine);
    void UnlinkPieceProxies(BubbleWidget* owner);
    void PopProxy(BubbleWidget* proxy);
    // Tracks a pop once: in `matchBubbles`, its points and position in the turn's sums.
    bool TrackPop(BubbleWidget* bubble, bool scored);
    // Within one resolution: the pops' parent and its matrix to the world.
    const engine::Transform* mTrackFrame = nullptr;
    engine::Matrix4x4 mTrackToWorld;
    void Untrack(BubbleWidget* bubble);
    static void CompletePop(BubbleWidget* bubble, int32_t points, bool tracked, bool scored, bool recycle);
    // From world space to the board's top frame.
    engine::Transform* TopFrame() const;
    engine::Vector3 ToTopFrame(const engine::Vector3& world) const;
    // The muzzle in the top frame, z 0.
    engine::Vector3 MuzzleInTopFrame() const;
    void PlaceDot(int32_t index, const engine::Vector3& local, const engine::Matrix4x4& topToDots);
    // The aim's conversions out of the top frame and the dots of a held aim, kept between
    // calls (made on first use); the conversions brought up to date.
    struct AimCache;
    struct AimCacheDelete {
        void operator()(AimCache* cache) const;
    };
    AimCache& AimConversions(const CrossBoard& board);
    // A colour drawn from `colors`, recorded among the last two draws; 0 (logged) from an
    // empty list.
    int32_t DrawShooterColor(const SharedList<int32_t>& colors);
    // The next of the level's start colours, counted; −1 when they are used up.
    int32_t NextStartColor();
    void RememberColor(int32_t color, size_t keep);
    void PopPassThrough(BubbleWidget* bubble, void (*report)(BubbleWidget*, int32_t), std::string_view name);
    // The up-down motion of the loaded shooter's carrier: from local zero, or stopped.
    void StartShooterBob();
    void StopShooterBob();
    // The rocket's fire from the muzzle along the aim.
    void LaunchRocketShock();

    // Where a falling bubble starts: local position under the drop parent, stop height, time.
    struct DropStart {
        engine::Vector3 p1{};
        engine::Vector3 p2{};
        float time = 0;
    };
    engine::Transform* DropParent() const;
    // Out of the pops, under the drop parent; its start and fall time.
    DropStart PrepareDrop(BubbleWidget* key, engine::Transform* parent);
    void FallWith(std::string_view name, BubbleWidget* view, engine::Transform* parent, const DropStart& start,
                  float delay);
    void StartDropCoroutine(std::string_view name, BubbleWidget* bubble, engine::Routine fall);

    uint32_t mLevelGeneration = 0;
    uint32_t mParkTurn = 0;
    std::unique_ptr<Fenwold::Libs::Tasks::TaskCoroutine> mRotaryUnlinkTask;
    bool mIsEndGame = false;
    bool mIsRefillPending = false;
    int32_t mRefillFrom = 0;
    float mClearDropTime = 0;
    bool mIsClearFallOver = false;
    std::unique_ptr<AimCache, AimCacheDelete> mAimCache;
};

}  // namespace quillon
