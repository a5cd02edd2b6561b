// Collectables a shot passes through fly to their counters on the playing screen and tell
// the scripts on arrival. An icon still flying when the puzzle reloads its level or goes
// away raises its event then, so the gain is never lost; its late arrival raises nothing.
#include <array>

#include "engine/Random.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CoinRouteeHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

constexpr float kStartJitter = 0.05f;
constexpr float kIconSpeed = 0.8f;

struct Collect {
    int32_t kind;
    engine::Ref<engine::GameObject> BubblePuzzle::*target;
    int32_t shape;
    std::string_view event;
};

constexpr std::array<Collect, 5> kCollects{{
    {BubbleType::GoldCoin, &BubblePuzzle::kCoinsPosition, 0, "ZANTIVO_ADD_COINS"},
    {BubbleType::JuiceCupItem, &BubblePuzzle::kSilverItemPosition, 4, "ZANTIVO_ADD_SILVERKEY"},
    {BubbleType::BalloonBomb, &BubblePuzzle::kBombItemPosition, 2, "ZANTIVO_ADDITEM_BOMB"},
    {BubbleType::BalloonRocket, &BubblePuzzle::kRocketItemPosition, 1, "ZANTIVO_ADDITEM_ROCKET"},
    {BubbleType::BalloonRainbow, &BubblePuzzle::kRainbowItemPosition, 3, "ZANTIVO_ADDITEM_RAINBOW"},
}};

// Icons in flight by collect-table row; the events carry no values, so a count serves.
std::array<int32_t, kCollects.size()> sFlying{};

int FindCollect(int32_t kind) {
    for (size_t i = 0; i < kCollects.size(); ++i) {
        if (kCollects[i].kind == kind) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void BubbleWidget::AnimationItemCrash() {
    const BubblePuzzle* pc = BubblePuzzle::main;
    if (!pc) return;
    engine::Vector3 from = transform()->position();
    from.x += engine::Random::Range(-kStartJitter, kStartJitter);
    from.y += engine::Random::Range(-kStartJitter, kStartJitter);
    const int32_t kind = mBubbleInfo->t;
    const int row = FindCollect(kind);
    if (row < 0) return;
    const Collect& collect = kCollects[static_cast<size_t>(row)];
    ++sFlying[static_cast<size_t>(row)];
    const engine::GameObject* target = (pc->*collect.target).get();
    if (!target) {
        // A screen without this counter still credits the gain.
        CoAnimationItemCrashCompleteFunc(kind);
        return;
    }
    CoinRouteeHandler::AnimationCoin(mEffectBoard.get(), collect.shape, from, target->transform()->position(),
                                     kIconSpeed, kind, CoAnimationItemCrashCompleteFunc);
}

void BubbleWidget::CoAnimationItemCrashCompleteFunc(int32_t kind) {
    const int row = FindCollect(kind);
    if (row < 0) return;
    int32_t& flying = sFlying[static_cast<size_t>(row)];
    // Raised already when the puzzle reloaded or went away.
    if (flying <= 0) return;
    --flying;
    OrlUI2DParent::CallOnEvent(kCollects[static_cast<size_t>(row)].event);
}

void BubbleWidget::RaiseFlyingCollects() {
    for (size_t i = 0; i < kCollects.size(); ++i) {
        while (sFlying[i] > 0) {
            --sFlying[i];
            OrlUI2DParent::CallOnEvent(kCollects[i].event);
        }
    }
}

}  // namespace quillon
