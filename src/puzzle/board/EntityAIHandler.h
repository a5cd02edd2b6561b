// The base of every monster behaviour: the scene component on a monster object that a
// monster cell's view object carries. It keeps the life, the round counters and the
// flags, takes hits, runs the death sequence ("CoDead") and defines the virtual
// operations through which the board and the puzzle drive a monster. The two turn rules
// and the loading of a kind's numbers from the monster table are shared here for the
// subclasses.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class BubblePuzzle;
class BubbleWidget;
class CrossBoard;

class EntityAIHandler : public engine::Behaviour {
    ENGINE_TYPE(EntityAIHandler, engine::Behaviour, "")
public:
    static constexpr float kHealth = 100;
    static constexpr int32_t kFogRound = 3;
    static constexpr int32_t kNoCellKind = 3000;  // GetIsBubbleType without a cell
    static constexpr std::string_view kLifeBarPath = "LifeBar";
    static constexpr std::string_view kDeadRoutine = "CoDead";
    static constexpr int32_t kDeadSound = 802;

    // What a turn rule asks of the monster at its turn step.
    enum class TurnAct { None, Cast, Jump };
    // A kind's numbers from the monster table (or built in).
    struct MonsterNumbers {
        int32_t health = static_cast<int32_t>(kHealth);
        int32_t castRound = kFogRound;
        int32_t jumpRound = 1;
        int32_t coverCount = 0;
    };
    // The row of `kind`, else `defaults`. Periods below 1 read 1 (a turn rule takes the
    // counters modulo them), with one line naming the kind; a negative cover count reads 0.
    static MonsterNumbers LoadNumbers(int32_t kind, const MonsterNumbers& defaults);

    EntityAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<toolkit::Sprite> mSprite;             // the body; its width sizes the monster
    engine::Ref<toolkit::SpriteAnimation> mAnimCtrl;  // the body's frames
    engine::Ref<toolkit::ProgressBar> mLifeBar;
    engine::Ref<BubbleWidget> mBubbleParent;  // the monster's cell; none without one
    engine::Vector3 mRelOffset;               // rest position of the body
    float HEALTH = kHealth;
    int32_t FOG_ROUND = kFogRound;
    int32_t mLifeValue = static_cast<int32_t>(kHealth);
    int32_t mCastRoundCount = 0;
    bool mIsSpellCast = false;  // a cast routine runs
    bool mBeHit = false;        // a hit counted since the last round step
    bool mIsNeighborPark = false;

    // 1: hit only by a shot landing next to it; 2: by a shot landing within two rings.
    int32_t HitRound() const { return mHitRound; }

    // Virtual slots, in this order.
    virtual void OnSetSpriteDepth(int32_t value) {}
    virtual bool WasAttacked() { return true; }
    virtual void OnDead() {}
    virtual void OnDeadEffect() {}
    virtual void OnHitted() {}
    virtual void SpellCast() {}
    virtual void SkipCast() {}
    virtual void InitBoard() {}
    // A bubble held by this monster was matched or dropped.
    virtual void OnMatchHitted(BubbleWidget* bubble) {}
    virtual void OnDataExchange() {}
    // A bubble held by this monster left the board by dropping; after the slots above.
    virtual void OnHeldDropped(BubbleWidget* bubble) {}

    // A counted hit lowers the life and the bar; at no life the bar hides and the
    // death routine is asked for.
    void Hitted(int32_t value);
    // Numbers loaded, flags cleared, body at rest and white, bar shown, frames locked.
    void Reset();
    // Body `v`, life bar background `v` + 3 and foreground `v` + 4.
    void SetSpriteDepth(int32_t v);
    // With a cell, the cell's hitting bubble becomes the puzzle's moving shot (or none).
    void SetNeighborPark(bool flag);
    bool IsDead() const { return mLifeValue <= 0; }
    // The kind of the monster's cell; kNoCellKind without one.
    int32_t GetIsBubbleType() const;

protected:
    // Sets `mIsSpellCast` for its life: a cast routine holds one, so that every way out of
    // the routine, a stop included, clears the flag.
    class SpellCastScope {
    public:
        explicit SpellCastScope(EntityAIHandler* owner) : mOwner(owner) { owner->mIsSpellCast = true; }
        ~SpellCastScope() {
            if (EntityAIHandler* owner = mOwner.get()) owner->mIsSpellCast = false;
        }
        SpellCastScope(const SpellCastScope&) = delete;
        SpellCastScope& operator=(const SpellCastScope&) = delete;

    private:
        engine::Ref<EntityAIHandler> mOwner;
    };
    // A pooled scene object a routine owns until it gives it back: whatever still holds
    // one when the routine ends goes back to its pool.
    class PooledObjectScope {
    public:
        PooledObjectScope() = default;
        ~PooledObjectScope() { Recycle(); }
        PooledObjectScope(const PooledObjectScope&) = delete;
        PooledObjectScope& operator=(const PooledObjectScope&) = delete;
        void Hold(engine::GameObject* obj) { mObj = obj; }
        engine::GameObject* get() const { return mObj.get(); }
        void Recycle();

    private:
        engine::Ref<engine::GameObject> mObj;
    };

    // The running puzzle and its board; none outside a level.
    static BubblePuzzle* Puzzle();
    static CrossBoard* Board();

    void set_HitRound(int32_t value) { mHitRound = value; }
    // Full life and bar of `n.health`, cast period `n.castRound`, cast counter one short.
    void TakeNumbers(const MonsterNumbers& n);
    // The turn rule of the dog and the worm: a counted hit makes a jump; otherwise the
    // cast counter advances and casts at the end of its period, and in steps without a
    // cast the jump counter does the same for jumps.
    TurnAct TwoCounterTurn(int32_t jumpRound, int32_t& jumpCount);
    // The turn rule of the firefly: a counted hit makes a jump; otherwise, with a cell
    // that is not flying, the cast counter advances and casts at the end of its period.
    TurnAct OneCounterTurn();
    // The body flashes red; `sound` plays unless it is 0.
    void HitFlash(int32_t sound);
    // The carrying cell is flying.
    bool CellIsFlying() const;
    // With a puzzle and a cell that is not flying: `sound` plays and the cell flies to
    // another edge cell.
    void WingJump(int32_t sound);
    // Stops `name` and starts `routine` under it, boosted.
    void Restart(std::string_view name, engine::Routine routine);
    // The parts of a monster object: the body on `bodyChild` (its frames locked on the
    // first), its rest position, and the life bar on "LifeBar". Missing parts stay empty.
    void FindParts(std::string_view bodyChild);

private:
    void ShowLifeBar(bool show);
    engine::Routine CoDead();

    int32_t mHitRound = 0;
};

}  // namespace quillon
