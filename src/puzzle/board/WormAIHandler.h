// The monster behaviour of the worm (kind 2002): every few turns it lays new normal
// bubbles into the row two below its own; at other times it walks two to four columns
// sideways, swapping places with the bubble there. It follows the two-counter turn rule
// and is hit by shots landing within two rings.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Routine.h"
#include "puzzle/board/BlockPoint.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class WormAIHandler : public EntityAIHandler {
    ENGINE_TYPE(WormAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/WormAICreator";
    static constexpr std::string_view kBodyPath = "WORM";
    static constexpr std::string_view kWalkRoutine = "CoWalk";
    static constexpr std::string_view kLayRoutine = "CoLay";
    static constexpr MonsterNumbers kBuiltIn{100, 3, 2, 4};
    static constexpr int32_t kHitSound = 902;
    static constexpr int32_t kLayRowsBelow = 2;
    static constexpr float kWalkTime = 0.3f;
    static constexpr float kLayTime = 0.2f;
    static constexpr float kLayStartScale = 0.58f;
    static constexpr float kLaidScale = 0.01f;
    static constexpr int32_t kLayDepthRaise = 10;
    // The match step waits this long for a worm that dies during it.
    static constexpr float kDeadWait = 0.6f;

    WormAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static WormAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<WormAIHandler>(parent, kTemplate);
    }

    void OnSetSpriteDepth(int32_t value) override {}
    void OnDead() override {}
    void OnDeadEffect() override;
    void OnHitted() override;
    void SpellCast() override;
    void OnMatchHitted(BubbleWidget* bubble) override {}
    void OnDataExchange() override;
    // With a puzzle and a cell: the walk routine, restarted.
    void Jump();
    // With a puzzle and a cell that is not flying: the laying routine, restarted.
    void Cast();
    // (x + offsetX, y) when the column one further in that direction is valid in the
    // worm's row, else the worm's own cell.
    BlockPoint CheckJumpPoint(int32_t offsetX) const;

    int32_t mCoverCount = 4;  // most bubbles laid by one cast
    int32_t JUMP_ROUND = 5;
    int32_t mJumpRoundCount = 0;

protected:
    void Awake() override { FindParts(kBodyPath); }

private:
    engine::Routine CoWalk();
    engine::Routine CoLay();
};

}  // namespace quillon
