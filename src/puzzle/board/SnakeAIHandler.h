// The monster behaviour of the snake (kind 2007), a gate keeper: a ring of up to eight
// shields circles it, turning 12 degrees a second. A hit is tested against the shields'
// current positions on the line from the shot to the snake: the first live shield on it
// breaks, an ordinary shot bounces off it and only a bomb or rocket match still hurts.
// Every few rounds with a shield down it revives the one down longest. Its eye blinks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"

namespace quillon {

class SnakeAIHandler : public EntityAIHandler {
    ENGINE_TYPE(SnakeAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SnakeAICreator";
    static constexpr std::string_view kBodyPath = "SNAKE";
    static constexpr std::string_view kEyePath = "SNAKE/eye";
    static constexpr std::string_view kBlinkRoutine = "CoSnakeBlink";
    static constexpr int32_t MAXSHIELDS = 8;
    static constexpr std::array<std::string_view, MAXSHIELDS> kShieldPaths{
        "SHIELD/sh-1", "SHIELD/sh-2", "SHIELD/sh-3", "SHIELD/sh-4",
        "SHIELD/sh-5", "SHIELD/sh-6", "SHIELD/sh-7", "SHIELD/sh-8"};
    static constexpr MonsterNumbers kBuiltIn{100, 3, 1, 6};
    static constexpr float kRingRadius = 130;
    static constexpr float kRingStep = 60;     // degrees between shields, whatever their count
    static constexpr float kTurnSpeed = 12;    // degrees a second
    static constexpr int32_t kShieldWidth = 120;
    static constexpr float kBlockFactor = 0.6f;  // of the shield width, times the snake's scale
    static constexpr int32_t kBounceSound = 850;
    static constexpr int32_t kHitSound = 904;
    static constexpr int32_t kEyeFps = 4;
    static constexpr int32_t kBlinkFps = 8;

    struct Shield {
        engine::Ref<toolkit::Sprite> mSprite;
        bool mIsAlive = true;
        uint64_t mTick = 0;  // the system tick when it last broke or revived; 0 until then
        engine::Vector3 normal{0, 1, 0};  // from the snake's centre outward, in its own frame
    };

    SnakeAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static SnakeAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<SnakeAIHandler>(parent, kTemplate);
    }

    void OnSetSpriteDepth(int32_t value) override;
    bool WasAttacked() override;
    void OnDead() override {}
    void OnHitted() override;
    void SpellCast() override;
    void InitBoard() override { SetShieldCircle(); }
    void OnMatchHitted(BubbleWidget*) override {}
    void OnDataExchange() override;

    // Lays shields 0 to COVER_ROUND - 1 out on the ring at its current turn, each facing out.
    void SetShieldCircle();
    // The ring's frame step: laid out where it is, then turned on by `seconds` of play.
    void TurnRing(float seconds);
    // Revives the shield down longest (the lower index on a tie); none broken before this
    // tick, nothing.
    void Cast();

    std::array<Shield, MAXSHIELDS> mShields;
    int32_t COVER_ROUND = kBuiltIn.coverCount;  // shields in use, 0 to MAXSHIELDS
    float mShieldRotate = 0;                    // degrees, in [0, 360]
    engine::Ref<toolkit::Sprite> mEyeSprite;
    engine::Ref<toolkit::SpriteAnimation> mEyeCtrl;

protected:
    void Awake() override;
    void Update() override;

private:
    void Break(int32_t index);
    engine::Routine CoSnakeBlink();
};

}  // namespace quillon
