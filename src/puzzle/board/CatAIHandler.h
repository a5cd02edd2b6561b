// The monster behaviour of the cat (kind 2000): every few turns it lays a water-fog cover
// on a bubble on screen; every few other turns, and at the turn after a counted hit, it
// jumps to another cell. It follows the two-counter turn rule and is hit only by shots
// landing next to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Routine.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class CatAIHandler : public EntityAIHandler {
    ENGINE_TYPE(CatAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CatAICreator";
    static constexpr std::string_view kBodyPath = "CAT";
    static constexpr std::string_view kBlowRoutine = "CoCatAnimation";
    static constexpr MonsterNumbers kBuiltIn{100, 3, 5, 0};
    static constexpr int32_t kHitSound = 852;
    static constexpr int32_t kJumpSound = 801;
    static constexpr int32_t kSpellFps = 6;

    // What a cover cast lays and how: the cat's water fog, the spider's rope.
    struct CoverCast {
        int32_t sound;
        int32_t kind;   // of the cover
        int32_t depth;  // of the cover
        float scale;    // the cover's size when it leaves the monster
    };
    static constexpr float kCoverDrop = 20;      // below the monster's cell where the cover starts
    static constexpr float kCoverFlight = 0.3f;  // to its cell
    static constexpr float kCoverGrow = 0.2f;    // to full size, from the start of the flight
    static constexpr CoverCast kFog{804, BubbleType::WaterFog, 12, 0.56f};

    CatAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static CatAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<CatAIHandler>(parent, kTemplate);
    }

    void OnHitted() override;
    void SpellCast() override;
    void OnDataExchange() override;
    // With a puzzle and a cell that is not flying: the cell flies elsewhere.
    void Jump();
    // The fog routine, restarted.
    void Blow();

    // The cover cast of `monster`: its spell plays, then a new cover of `cast` flies from
    // under it to a random coverable bubble on screen; the monster is free again 0.8 s
    // after the cover left (or would have left).
    static engine::Routine CoCover(EntityAIHandler* monster, CoverCast cast);

    int32_t JUMP_ROUND = 5;
    int32_t mJumpRoundCount = 0;

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
