/*
 * Runs a timed effect: Play starts a coroutine that sends out two splashes, waits, then returns
 * them and finally the handler's own object to the pool. The colour travels as an index from Play
 * through Splash to PaintColor, which looks it up in matchColors. The splashes move on tweens that
 * the coroutine does not wait for; its fixed delay alone decides when they go back.
 */
#include "puzzle/board/ColorBottleCrashHandler.h"

#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/FWDebugUtil.h"
#include "engine/ParticleSystem.h"
#include "puzzle/board/KindViews.h"
#include "tween/Tweens.h"

namespace quillon {

namespace {

engine::Color ToColor(const engine::Color32& c) {
    // Scales bytes to the range 0 to 1: 255 becomes 1 and 215 about 0.843.
    constexpr float k = 1.0f / 255;
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

}  // namespace

ColorBottleCrashHandler::ColorBottleCrashHandler()
    : matchColors{{{215, 26, 37, 255},
                   {68, 160, 56, 255},
                   {40, 70, 248, 255},
                   {254, 166, 40, 255},
                   {244, 96, 126, 255},
                   {234, 104, 30, 255},
                   {158, 18, 144, 255}}} {}

ColorBottleCrashHandler* ColorBottleCrashHandler::Create(engine::GameObject* parent) {
    return KindViews::Spawn<ColorBottleCrashHandler>(parent, kTemplate);
}

engine::GameObject* ColorBottleCrashHandler::CreateExplosion(int32_t /*color*/, engine::GameObject* parent) {
    return PrefabPoolExtensions::SpawnGameObject(parent, kSplash);
}

void ColorBottleCrashHandler::Play(int32_t color) {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoStartAnimation", CoStartAnimation(color));
}

void ColorBottleCrashHandler::PaintColor(engine::GameObject* colorBottle, int32_t color) {
    if (!colorBottle) return;
    // Tested before the index is cast to size_t. Splash ignores the refusal, so with a bad colour
    // the splash still runs, in the colours it already has.
    if (color < 0 || color >= kColors) {
        FWDebugUtil::LogWarning("[ColorBottleCrashHandler] no paint of colour {0}", color);
        return;
    }
    const engine::Color paint = ToColor(matchColors[static_cast<size_t>(color)]);
    for (std::string_view path : {kBurstPath, kGlowPath}) {
        if (engine::ParticleSystem* ps = KindViews::PartAt<engine::ParticleSystem>(colorBottle, path)) {
            ps->set_startColor(paint);
        }
    }
}

engine::GameObject* ColorBottleCrashHandler::Splash(int32_t color, float x) {
    engine::GameObject* splash = CreateExplosion(color, nullptr);
    if (!splash) return nullptr;
    PaintColor(splash, color);
    engine::Transform* t = splash->transform();
    // Only x changes on the way, so the splash stays level. From x 0.4 at speed 2, the right
    // splash needs 0.3 s to reach 1 and the left one 0.7 s to reach -1.
    const engine::Vector3 at = transform()->position();
    t->set_position(at);
    // Linear, so that the splash keeps its speed all the way.
    tween::Tweens::Move(t, {x, at.y, at.z}, kSpeed).SetSpeedBased().SetEase(tween::Ease::Linear);
    return splash;
}

engine::Routine ColorBottleCrashHandler::CoStartAnimation(int32_t color) {
    // Both splashes are spawned without a parent, so returning the handler would not take them
    // along; each is handed back by itself.
    PooledReturn left(Splash(color, -kReach));
    PooledReturn right(Splash(color, kReach));
    co_yield CoroutineTool::waitForSeconds_2;
    left.Return();
    right.Return();
    co_yield CoroutineTool::waitForEndOfFrame;
    // Comes last because this object is the one the coroutine was started on.
    PrefabPoolExtensions::GreenRecycle(gameObject());
}

}  // namespace quillon
