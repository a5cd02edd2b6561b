// The base of every monster behaviour: the scene component on a monster object that a
// monster cell's view object carries. It keeps the life, the round counters and the
// flags, takes hits and defines the virtual operations through which the board and the
// puzzle drive a monster. The death sequence comes with the monsters; for now a
// killing hit records that it asked for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class BubbleWidget;

class EntityAIHandler : public engine::Behaviour {
    ENGINE_TYPE(EntityAIHandler, engine::Behaviour, "")
public:
    static constexpr float kHealth = 100;
    static constexpr int32_t kFogRound = 3;
    static constexpr int32_t kNoCellKind = 3000;  // GetIsBubbleType without a cell
    static constexpr std::string_view kLifeBarPath = "LifeBar";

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
    void set_HitRound(int32_t value) { mHitRound = value; }
    // The parts of a monster object: the body on `bodyChild` (its frames locked on the
    // first), its rest position, and the life bar on "LifeBar". Missing parts stay empty.
    void FindParts(std::string_view bodyChild);

private:
    void ShowLifeBar(bool show);

    int32_t mHitRound = 0;
};

}  // namespace quillon
