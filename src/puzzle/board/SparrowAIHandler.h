// The monster behaviour of the sparrow (kind 2003): every few turns it swaps places with a
// random bubble on screen, after which what lost its hold drops; it jumps only at the
// turn after a counted hit. It follows the one-counter turn rule and is hit only by shots
// landing next to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Routine.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class SparrowAIHandler : public EntityAIHandler {
    ENGINE_TYPE(SparrowAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SparrowAICreator";
    static constexpr std::string_view kBodyPath = "SPARROW";
    static constexpr std::string_view kSwapRoutine = "CoSparrowWing";
    static constexpr MonsterNumbers kBuiltIn{100, 3, 1, 0};
    static constexpr int32_t kHitSound = 854;
    static constexpr int32_t kJumpSound = 809;
    static constexpr int32_t kSwapSound = 602;
    static constexpr int32_t kSpellFps = 6;
    static constexpr int32_t kSwapDepthRaise = 10;

    SparrowAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static SparrowAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<SparrowAIHandler>(parent, kTemplate);
    }

    void OnHitted() override;
    void SpellCast() override;
    void OnDataExchange() override;
    // With a puzzle and a cell that is not flying: the cell flies elsewhere.
    void Jump();
    // With a puzzle and a cell: the swap routine, restarted.
    void Cast();

protected:
    void Awake() override { FindParts(kBodyPath); }

private:
    engine::Routine CoSparrowWing();
};

}  // namespace quillon
