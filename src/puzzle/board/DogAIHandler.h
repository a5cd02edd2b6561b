// The monster behaviour of the dog (kind 2001): every few turns it drools on a bubble on
// screen and gives it one of the colours still in play; at other times it flies to another
// place of the board. It follows the two-counter turn rule and is hit only by shots
// landing next to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Routine.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class DogAIHandler : public EntityAIHandler {
    ENGINE_TYPE(DogAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/DogAICreator";
    static constexpr std::string_view kDroolTemplate = "addons/briskos/DroolShape";
    static constexpr std::string_view kBodyPath = "DOG";
    static constexpr std::string_view kDroolRoutine = "CoDrool";
    static constexpr MonsterNumbers kBuiltIn{100, 3, 5, 0};
    static constexpr int32_t kHitSound = 853;
    static constexpr int32_t kJumpSound = 801;
    static constexpr int32_t kDroolSound = 811;
    static constexpr int32_t kSpellFps = 6;
    static constexpr float kDroolDrop = 20;      // below the dog where the drool starts
    static constexpr float kDroolFlight = 0.3f;  // to the target
    static constexpr float kDroolGrowAt = 0.1f;
    static constexpr float kDroolGrow = 0.12f;
    static constexpr float kDroolScale = 2;
    static constexpr float kDroolFade = 0.2f;

    DogAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static DogAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<DogAIHandler>(parent, kTemplate);
    }
    // A pooled drool under `parent`; none when the pool gives none.
    static engine::GameObject* CreateDrool(engine::GameObject* parent);

    void OnDead() override {}
    void OnHitted() override;
    void SpellCast() override;
    void OnDataExchange() override;
    // With a puzzle and a cell that is not flying: the cell flies elsewhere.
    void Jump();
    // The drool routine, restarted.
    void Cast();

    int32_t JUMP_ROUND = 5;
    int32_t mJumpRoundCount = 0;

protected:
    void Awake() override { FindParts(kBodyPath); }

private:
    engine::Routine CoDrool();
};

}  // namespace quillon
