// The monster behaviour of the tree demon (kind 2004), a gate keeper with eight hands.
// Every few turns a free hand stretches out and grabs a colour bubble within two rings.
// Ordinary shots do not hurt it: it takes a hit when a bubble one of its hands holds
// pops, or when a bomb or rocket match reaches its cell. A shot landing within its reach
// makes it bounce at its next turn step. Its pupil follows the aim. When it dies its
// hands let go, and when no other gate keeper is left the clear phase starts at once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"
#include "ui/LazyTexture.h"

namespace quillon {

// One hand: the stretched arm (its width the reach in the monster's local units, its
// rotation the direction) and the bubble it holds, or none.
struct TreeAIGrab {
    int32_t mIndex = 0;
    engine::Ref<BubbleWidget> mGrab;
    engine::Ref<LazyTexture> mSprite;
};

class TreeDemonAIHandler : public EntityAIHandler {
    ENGINE_TYPE(TreeDemonAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/TreeAICreator";
    static constexpr std::string_view kBodyPath = "TREE";
    static constexpr std::string_view kHandsPath = "HAND";
    static constexpr std::string_view kEyePath = "TREE/eye";
    static constexpr std::string_view kPupilPath = "TREE/eye/01";
    static constexpr std::string_view kGrabRoutine = "CoTreeAnimation";
    static constexpr int32_t MAX_GRABS = 8;
    static constexpr MonsterNumbers kBuiltIn{100, 3, 1, 6};
    static constexpr int32_t kGrabSound = 805;
    static constexpr int32_t kHeldPopSound = 901;
    static constexpr int32_t kSpellFps = 6;
    static constexpr int32_t kRings = 2;
    static constexpr int32_t kHandWidth = 2;  // a free hand's arm
    static constexpr float kReachTime = 0.6f;
    static constexpr float kWithdrawTime = 2;
    static constexpr float kExpo = 1.2f;
    static constexpr engine::Vector2 kPupilRange{16, -8};

    TreeDemonAIHandler();
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static TreeDemonAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<TreeDemonAIHandler>(parent, kTemplate);
    }

    void OnSetSpriteDepth(int32_t value) override;
    bool WasAttacked() override;
    void OnDead() override;
    void OnDeadEffect() override;
    void OnHitted() override;
    void SpellCast() override;
    void OnMatchHitted(BubbleWidget* bubble) override;
    void OnDataExchange() override;
    void OnHeldDropped(BubbleWidget* bubble) override;

    // With a cell: the bubbles around are pushed out and back, and the cell squashes.
    void BounceExpo();
    // With a puzzle and a cell: the grab routine, restarted.
    void Cast();
    // The pupil follows the normalised aim.
    void SetEyePosition(const engine::Vector3& direction);
    // The hands that hold a bubble.
    int32_t HoldingCount() const;

    std::array<TreeAIGrab, MAX_GRABS> mTreeGrabs;
    int32_t GRABS_ROUND = kBuiltIn.coverCount;
    bool mCanBeHitted = false;  // only while a hit from a popped held bubble is dealt
    engine::Ref<LazyTexture> mEye;
    engine::Ref<LazyTexture> mEye2;  // the pupil

protected:
    void Awake() override;

private:
    // The hand lets go at once: arm back to a free hand's width.
    void Release(TreeAIGrab& hand);
    // The first free hand takes `bubble` and reaches out to it; false when none is free.
    bool Grab(BubbleWidget* bubble);
    engine::Routine CoTreeAnimation();
};

}  // namespace quillon
