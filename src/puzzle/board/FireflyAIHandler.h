// The monster behaviour of the firefly (kind 2006): it turns the normal bubbles around it
// into copy bubbles and holds them; every few turns it swaps places with another bubble,
// gives the held bubbles their colours back and holds its new neighbours. A counted hit
// makes it give the colours back and fly away. It follows the one-counter turn rule and
// is hit only by shots landing next to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/SharedList.h"
#include "engine/Routine.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"
#include "toolkit/Sprite.h"
#include "toolkit/SpriteAnimation.h"
#include "ui/LazyTexture.h"

namespace quillon {

class FireflyAIHandler : public EntityAIHandler {
    ENGINE_TYPE(FireflyAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/FireflyAICreator";
    static constexpr std::string_view kBodyPath = "FIREFLY";
    static constexpr std::string_view kEyePath = "FIREFLY/eye";
    static constexpr std::string_view kGlowPath = "FIREFLY/Glow";
    static constexpr std::string_view kSwapRoutine = "CoSwap";
    static constexpr std::string_view kBlinkRoutine = "CoEyeBlink";
    static constexpr MonsterNumbers kBuiltIn{100, 3, 2, 0};
    static constexpr int32_t kHitSound = 903;
    static constexpr int32_t kSwapSound = 903;
    static constexpr int32_t kBlinkFps = 8;
    static constexpr int32_t kSwapDepthRaise = 10;

    // A held bubble and its colour before it became a copy bubble.
    struct GlowColor {
        engine::Ref<BubbleWidget> mBubble;
        int32_t color = 0;
    };

    FireflyAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static FireflyAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<FireflyAIHandler>(parent, kTemplate);
    }

    void OnSetSpriteDepth(int32_t value) override;
    void OnDead() override {}
    void OnHitted() override;
    void SpellCast() override;
    void OnMatchHitted(BubbleWidget* bubble) override;
    void OnDataExchange() override;
    // With a puzzle and a cell that is not flying: the held bubbles back, the cell flies elsewhere.
    void Jump();
    // With a puzzle and a cell: the swap routine, restarted.
    void Cast();
    // Holds the normal neighbours as copy bubbles; nothing while it holds any.
    void FireflyAIGlowLink();
    // Gives the held bubbles that are still copies their colours back and lets all go.
    void FireflyAIUnlink();

    engine::Ref<toolkit::Sprite> mEyeSprite;
    engine::Ref<toolkit::SpriteAnimation> mEyeCtrl;
    engine::Ref<LazyTexture> mGlowSpr;
    SharedList<GlowColor>* mGlowList = nullptr;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine CoEyeBlink();
    engine::Routine CoSwap();
};

}  // namespace quillon
