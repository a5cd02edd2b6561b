// The on-screen object of one board cell or one shooter bubble: a pooled component on
// the template "addons/briskos/BubbleWidget", bound to a cell record that it shares with
// its owner (kind and colour changes write into the owner's record) and drawn with up to
// three sprites ("BBL" main, "BBL02" second colour, "InSprite" inner) plus, for most
// special kinds, one kind object spawned from its own template. Every binding rebuilds
// the view from scratch, since a pooled view comes back with whatever its last cell left.
//
// Its tweens run under `GameObjectUniqueIDStr`, the instance id of its scene object as
// text, made once; the animation routines run on the puzzle's object, not on this one.
// The few visuals still to come record their calls in the PlaceholderLog. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "puzzle/board/BlockPoint.h"
#include "puzzle/board/BubbleData.h"
#include "toolkit/Sprite.h"

namespace quillon {

class EntityAIHandler;
class TailParticleHandler;

class BubbleWidget : public engine::Behaviour {
    ENGINE_TYPE(BubbleWidget, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/BubbleWidget";
    static constexpr std::string_view kShellTemplate = "addons/briskos/WaterShell";
    static constexpr std::string_view kMainSpritePath = "BBL";
    static constexpr std::string_view kSecondSpritePath = "BBL02";
    static constexpr std::string_view kInnerSpritePath = "InSprite";
    // Launch speed (world units per second) and gravity (per second squared) of a fall.
    static constexpr float DropSpeed0 = 0.64f;
    static constexpr float DropGravity = 3.2f;
    // The alpha of a passable ghost.
    static constexpr float kGhostDisableAlpha = 120.0f / 255.0f;

    using BubblePtr = std::shared_ptr<BubbleData::Bubble>;
    // A pop, drop or bonus shot reports the view object and its points once.
    using ReturnPoint = void (*)(BubbleWidget* bubble, int32_t points);

    BubbleWidget();
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    // Creation and binding.
    // A pooled view under `parent` at local zero, holding no monster; none when the
    // pool gives none.
    static BubbleWidget* Create(engine::GameObject* parent);
    // Binds `info` and rebuilds the view at layer depth `depth`; of the initial states
    // only `Copy` acts (the copy effect).
    void SetData(const BubblePtr& info, int32_t initState, int32_t depth);
    // Rebuilds the view for the bound kind.
    void DoDataExchange();
    void SetDepthOffset(int32_t value);
    // At the centre of the record's cell, state `Stay`.
    void SetReStayPosition();

    // Resets. All three sprites white, ⌈PixelSizeF⌉ square, hidden, at rest.
    void InitSprite();
    void InitBubble() { InitSprite(); }
    // The kind object back to its pool.
    void InitBubbleEtc();
    // The winged balloon's object back to its pool, through its controller.
    void InitAnimator();
    void InitBossAIObj();
    void SetUnifiedBubbleSize(float size);
    void SetColorBubbleSize(float size);
    // After a re-parenting: the sprites find their drawing panel again.
    void ParentHasChanged();

    // A bubble leaving by a drop lets go of its monster; a firefly hears of it.
    void InitDropObjAI();

    // Queries of the record and the state.
    bool GetIsStay() const;
    bool GetIsMatch() const;
    bool GetIsLink() const;
    bool GetIsUnlink() const;
    bool GetIsFly() const;
    bool GetIsNormal() const;
    bool GetIsColorBottle() const;
    bool GetIsColorMine() const;
    bool GetIsGhostDisable() const;
    bool GetIsLargeBalloonBoxing() const;
    bool GetIsWoodBoxing() const;
    bool GetIsIceBoxing() const;
    bool GetIsBossAIBoxing() const;
    bool GetIsRocketBubble() const;
    bool GetIsPaperPlane() const;
    bool GetIsItemSpecial() const;
    BlockPoint GetIsPoint() const;
    // The scale of shooter bubbles.
    static float GetIsShootScale();
    int32_t GetPopScore() const { return mMatchScore; }
    int32_t GetDropScore() const { return mDropScore; }
    // A multi-cell piece or one of its proxies: it falls straight.
    bool ParabolaIsLargeBubble() const;
    bool HasTail() const;

    // Kind changes in place, written into the bound record (BubbleWidgetChange.cpp).
    // The inner sprite shrinks, takes colour `color` (the record's too) and grows back;
    // a view rebound meanwhile to another record keeps that record's colour.
    engine::Routine CoChangeMorphBubble(float offsetTime, int32_t color);
    // Sleepy spike awake ↔ asleep; ghost solid ↔ faded. Other kinds are left alone.
    void CoChangeSpikeBubble();
    void CoChangeGhostBubble();
    // The flow particle of the kind object loops while the view lies over the aimable
    // area, plays once off it, and stops with `isActive` false.
    void CoChangeFlowParticle(bool isActive);
    // Sound and crack burst of a bubble that became a copy bubble.
    void AnimationCopy();
    // The crack look of an ice block by its hits left, and its storm burst.
    void SetIceLongstop();
    void AnimationStorm();

    // Visuals that land later; each records its call (PlaceholderLog).
    void AnimationBloodFillPang();
    void AnimationWaterBombPang();
    void AnimationBurningSmall();

    // The shot trail: the trail view gives none, so none is ever shown.
    void StartTail();
    void StopTail();
    void StartShooterComboTail();

    // Fall, flight and shot visuals (BubbleWidgetDrop.cpp).
    // Starts the per-frame fall step at `speed` world units per second: straight up for
    // a multi-cell piece, else within 24 degrees of it, towards the middle near an edge.
    void InitParabola(float speed);
    // Seconds from launch until a fall is `S` UI pixels below its start.
    static float GetDropTime(float S);
    // Waits `offsetTime` at `position1`, falls until the local y of `position2` for
    // `animationTime`, lands and reports its drop points (0 out of play).
    engine::Routine CoAnimationDrop(float offsetTime, float animationTime, engine::Vector3 position1,
                                    engine::Vector3 position2, ReturnPoint returnPoint);
    void AnimationDropSmall();
    // Along the three local points in 0.6 s, then at rest in the record's cell.
    engine::Routine CoFly(std::array<engine::Vector3, 3> path);
    engine::Routine CoAppearBubble(std::function<void()> callback, float FloatShooterScale);
    engine::Routine CoDisappearBubble(std::function<void()> callback);
    engine::Routine CoAnimationMoveCreator(float delay);
    // One bonus shot from `PixCurrentPosition` (world); reports 2500 for a booster, else
    // 500. `clearIndex` has no effect.
    engine::Routine CoClearAnimation(int32_t efxSoundIndex, int32_t clearIndex, engine::Vector3 PixCurrentPosition,
                                     ReturnPoint returnPoint);

    // A pooled water shell under `parent`; none when the pool gives none.
    static engine::GameObject* CreateShell(engine::GameObject* parent);

    // Pop routines (started by the puzzle on its own object): complete this view's tweens,
    // wait the delay, play the kind's burst and sound, then report the points (0 unless
    // `isScore`) to `returnPoint` at the end of the frame.
    engine::Routine CoAnimationMatch(float offsetTime, bool isScore, int32_t matchColor, ReturnPoint returnPoint);
    engine::Routine CoAnimationSpecialMatch(float offsetTime, bool isScore, ReturnPoint returnPoint);
    engine::Routine CoAnimationLeaves(float offsetTime, int32_t efxSoundIndex, bool isScore, ReturnPoint returnPoint);
    engine::Routine CoAnimationIceCube(float offsetTime, int32_t efxSoundIndex, bool isScore, ReturnPoint returnPoint);
    engine::Routine CoAnimationCloud(float offsetTime, int32_t efxSoundIndex, bool isScore, ReturnPoint returnPoint);
    engine::Routine CoAnimationCoverMatch(float offsetTime, bool isScore, ReturnPoint returnPoint);
    engine::Routine CoAnimationEtc(float offsetTime, bool isScore, ReturnPoint returnPoint);
    engine::Routine CoAnimationOvergo(int32_t efxSoundIndex, bool isScore, ReturnPoint returnPoint);
    // Bursts of the pops, under the effect board at this view.
    void AnimationLightningCrash();
    void AnimationColorBottleCrash();
    void AnimationBurningBig();
    void AnimationCloudSmall();
    void AnimationJuiceSmall(bool isFusionMatch, int32_t matchColor);
    void AnimationIceCube();
    void AnimationWood();
    void AnimationRainbow();
    void AnimationLeavesCrash();
    void AnimationFruitBoxEffect();
    void AnimationColorMineTrail();
    // The plane's flight time plus 1 s.
    float AnimationPaperPlaneCrash();

    // Hooks that do nothing.
    void SetFusion() {}
    void SetPinata() {}
    void SetCreateBee() {}
    void SetCreateLadybird() {}
    void SetBoxingBalloon() {}
    void AnimationShake() {}
    // The completion is not called.
    void AnimationCreateCover(int32_t type, ReturnPoint OnComplete) {}

    // Fields, in this order.
    float mDropFall = 1;        // downward acceleration of the fall step
    engine::Vector3 mVelocity;  // of the fall step, world units per second
    bool mParabolaAppear = false;
    float mDropPostion2 = -1;              // local y at or below which the fall step stops
    BubblePtr mBubbleInfo;                 // shared with its owner
    engine::Ref<BubbleWidget> mHitBubble;  // the bubble whose hit caused the current pop
    engine::Ref<engine::Transform> mTrans;
    engine::Ref<engine::GameObject> mEffectBoard;  // parent of bursts
    engine::Ref<engine::GameObject> mGoodJobEtc;   // parent of score labels
    int32_t mBubbleState = 0;                      // a BubbleState
    int32_t mBrokenState = 2;                      // a BrokenState
    engine::Ref<engine::GameObject> mBubbleEtc;    // the kind object (or monster object)
    engine::Ref<toolkit::Sprite> mBubbleInSpr;
    int32_t mDepthInSpr = 0;
    engine::Ref<toolkit::Sprite> mBubbleSprite;
    int32_t mDepthSprite = 0;
    engine::Ref<toolkit::Sprite> mBubbleSprite2;
    int32_t mDepthSprite2 = 0;
    int32_t mDepthOffset = 0;
    engine::Ref<engine::Animator> animator;  // the winged balloon's controller
    engine::Ref<TailParticleHandler> tailParticle;
    float effectTime = 0;  // pop delay from the start of the resolution
    std::string GameObjectUniqueIDStr;
    BlockPoint mBoxingPoint = BlockPoint::Empty;  // a proxy's owner cell
    int32_t matchedColor = -1;
    int32_t mMatchScore = 0;
    int32_t mDropScore = 0;
    engine::Ref<EntityAIHandler> mBossAIObj;  // the monster that holds this bubble
    uint32_t mPopGeneration = 0;              // the level a running pop started in

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    // The floating score label comes with the scores; the call is recorded.
    void ShowPointsLabel(int32_t points);
    // Steps 4 to 6 of every pop: label, end of frame, report.
    engine::Routine CoReport(bool isScore, ReturnPoint returnPoint);
    void MatchBurst(int32_t hitKind, bool recolour, int32_t& matchColor);

    // The kind views of DoDataExchange.
    void ShowKind(const BubbleData::Bubble& info);
    void ShowColor(int32_t c);
    void ShowMonster(const BubbleData::Bubble& info);
    void ArrangeLeavesDepth(const BubbleData::Bubble& info);
    void ShowWood(int32_t c);
    // Shows the main sprite named `name`; the sprite.
    toolkit::Sprite* ShowMain(std::string_view name);
    // Keeps a spawned kind object: named, under this view at local zero, scale one.
    void Attach(engine::Behaviour* kind, std::string_view name);
    // Shows or hides one of the three sprites; during a rebuild only at its end.
    void ShowSprite(toolkit::Sprite* sprite, bool shown);

    int32_t Dm() const { return mDepthSprite + mDepthOffset; }
    int32_t Ds() const { return mDepthSprite2 + mDepthOffset; }
    int32_t Di() const { return mDepthInSpr + mDepthOffset; }

    bool mRebuilding = false;
    std::array<bool, 3> mShownAfterRebuild{};  // inner, main, second
};

}  // namespace quillon
