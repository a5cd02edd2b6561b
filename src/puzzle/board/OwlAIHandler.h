// The monster behaviour of the owl (kind 2005), a gate keeper: it holds the free bubbles
// of the two rings around it and is shielded, so ordinary shots do not hurt it. When a
// bubble it holds pops in a match it punches at its next turn step and becomes hittable
// until a hit lands; a bomb or rocket match hurts it at any time. It has no cast period.
#pragma once

#include <cstdint>
#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class OwlAIHandler : public EntityAIHandler {
    ENGINE_TYPE(OwlAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/OwlAICreator";
    static constexpr std::string_view kBodyPath = "OWL";
    static constexpr MonsterNumbers kBuiltIn{100, 3, 2, 0};
    static constexpr int32_t kTurnSound = 856;
    static constexpr int32_t kSpellFps = 10;
    static constexpr float kExpo = 1.2f;
    // The punch runs from this many cells below the owl's centre to the second.
    static constexpr float kPunchFrom = 0.75f;
    static constexpr float kPunchTo = 0.5f;
    static constexpr float kStunAbove = 0.64f;  // cells above the centre
    static constexpr float kHop = 30;

    OwlAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static OwlAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<OwlAIHandler>(parent, kTemplate);
    }

    bool WasAttacked() override;
    void OnDead() override { mIsNeighborPark = false; }
    void OnHitted() override;
    void SpellCast() override;
    void SkipCast() override;
    void InitBoard() override { OwlAIBoardAttach(); }
    void OnMatchHitted(BubbleWidget* bubble) override { mBeOwlHit = true; }
    void OnDataExchange() override;

    // Holds every free bubble within two rings that is not a monster body proxy.
    void OwlAIBoardAttach();
    // The bubbles around are pushed out and spring back; the owl squashes and stretches.
    void BounceExpo();
    // The punch, then a hop, then the stun stars.
    void OwlBoxingShockTrail();
    void OwlBoxingStunShock();

    bool mBeOwlHit = false;     // a held bubble popped since the last turn step
    bool mCanBeHitted = false;  // ordinary shots hurt it
    engine::Ref<engine::GameObject> mOwlStunHit;

protected:
    void Awake() override { FindParts(kBodyPath); }

private:
    void RecycleStunStars();
    // A point of the board space `cells` cell sizes above the centre of the owl's cell,
    // in world space.
    engine::Vector3 AboveCell(float cells) const;
};

}  // namespace quillon
