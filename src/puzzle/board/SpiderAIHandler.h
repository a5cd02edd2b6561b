// The monster behaviour of the spider (kind 2008): like the cat, but it lays rope covers,
// and only while fewer than three ropes are on screen; after a counted hit it jumps and
// starts its jump period over.
#pragma once

#include <cstdint>
#include <string_view>

#include "puzzle/board/BubbleType.h"
#include "puzzle/board/CatAIHandler.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class SpiderAIHandler : public EntityAIHandler {
    ENGINE_TYPE(SpiderAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SpiderAICreator";
    static constexpr std::string_view kBodyPath = "SPIDER";
    static constexpr std::string_view kCastRoutine = "CoSpiderAnimation";
    static constexpr MonsterNumbers kBuiltIn{100, 3, 5, 0};
    static constexpr int32_t kHitSound = 857;
    static constexpr int32_t kJumpSound = 801;
    static constexpr int32_t kRopeLimit = 3;  // ropes on screen that stop its casts
    static constexpr CatAIHandler::CoverCast kRope{812, BubbleType::Rope, 6, 0.52f};

    SpiderAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static SpiderAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<SpiderAIHandler>(parent, kTemplate);
    }

    void OnDead() override {}
    void OnHitted() override;
    void SpellCast() override;
    void OnDataExchange() override;
    // With a puzzle and a cell that is not flying: the cell flies elsewhere.
    void Jump();
    // The rope routine, restarted.
    void Cast();

    int32_t JUMP_ROUND = 5;
    int32_t mJumpRoundCount = 0;

protected:
    void Awake() override { FindParts(kBodyPath); }

private:
    // Rope covers on screen.
    int32_t RopesOnScreen() const;
};

}  // namespace quillon
