/*
 * Plays a timed tween sequence on a pooled object and hands the visible burst over to separate
 * pooled effects. PlayEffect computes a three-point path and builds the sequence, which calls
 * CreateEffect partway through and GreenRecycle on completion. The ids made in Awake tie the
 * tweens to this instance, so StopEffect can kill them when the object is disabled.
 */
#include "puzzle/board/FruitBoxEffectHandler.h"

#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Random.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/PuzzleAnchors.h"
#include "ui/OrlUIPrefs.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {

FruitBoxEffectHandler* FruitBoxEffectHandler::Create(engine::GameObject* effectParent) {
    return KindViews::Spawn<FruitBoxEffectHandler>(effectParent, kTemplate);
}

// A missing box, or one without a renderer, leaves pr2 empty; the motion and the bursts still run
// without it.
void FruitBoxEffectHandler::Awake() {
    mTransformCache = transform();
    StringIdForFruitMotion = GCOptimize::X_IntToString(gameObject()->GetInstanceID());
    if (engine::GameObject* box = OrlUIPrefs::GO_FindCall_X(gameObject(), "PACKBOX")) {
        pr2 = box->GetComponent<engine::SpriteRenderer>();
        if (pr2) {
            box->transform()->set_localScale(engine::Vector3::one() * (BubblesFooter::PixSpriteScale * kPackboxScale));
            StringIdForPackBox = GCOptimize::X_IntToString(box->GetInstanceID());
        }
    }
}

// The hop takes 0 to 0.6 s, the swell 0.6 to 0.8 and the shrink 0.8 to 1.0, with the burst at 0.8.
// The fade starts at 0.92 and ends at 1.12, so with a box it is the fade that decides when the
// object is recycled.
void FruitBoxEffectHandler::PlayEffect() {
    engine::SpriteRenderer* box = pr2.get();
    if (box) {
        // An earlier play faded the box to zero alpha, so a reused instance must be made opaque
        // again.
        box->set_color(engine::Color{1, 1, 1, 1});
        WidgetTweenExtension::DOShakeRoundZAxis(box->gameObject());
    }
    // Gives -1, 0 or 1: the path leans left, goes straight or leans right.
    const auto r = static_cast<float>(engine::Random::Range(-1, 2));
    engine::Transform* t = mTransformCache.get();
    const engine::Vector3 p0 = t->position();
    engine::GameObject* anchor = PuzzleAnchors::Packbox();
    const engine::Vector3 p2 =
        anchor ? anchor->transform()->position() : p0 + engine::Vector3{kFreeSide * r, -kFreeDrop, 0};
    // Without an anchor and with r = 1, the end is (0.12, -0.16) from the start and the middle
    // point is (0.06 + 0.08, -0.08 + 0.2) = (0.14, 0.12), so the box rises before it drops.
    Vector3PathArray = {p0, (p0 + p2) * 0.5f + engine::Vector3{kArcSide * r, kArcRise, 0}, p2};

    engine::Ref<FruitBoxEffectHandler> self(this);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, tween::Tweens::Path(t, Vector3PathArray, kHop, tween::PathType::Linear).SetEase(tween::Ease::OutSine));
    seq.Insert(kHop, tween::Tweens::ScaleLocal(t, kPackboxScale, kSwell).SetEase(tween::Ease::OutSine));
    seq.InsertCallback(kBurstAt, [self] {
        if (FruitBoxEffectHandler* effect = self.get()) effect->CreateEffect();
    });
    seq.Insert(kBurstAt, tween::Tweens::ScaleLocal(t, 0.5f, kShrink).SetEase(tween::Ease::InSine));
    // Placed at its delayed start: a delay inside a sequence would not count.
    if (box) seq.Insert(kBurstAt + kFadeDelay, WidgetTweenExtension::DOColorFade(box, engine::Color{1, 1, 1, 0}, kFade, 0));
    seq.SetId(StringIdForFruitMotion).SetAutoKill(true).OnComplete([self] {
        if (FruitBoxEffectHandler* effect = self.get()) effect->GreenRecycle();
    });
}

// The box's own tweens are killed by target and by id, apart from the motion sequence, so that
// none keeps changing a box that is back in the pool.
void FruitBoxEffectHandler::StopEffect() {
    tween::Tweens::Kill(StringIdForFruitMotion);
    if (engine::SpriteRenderer* box = pr2.get()) {
        tween::Tweens::Kill(box);
        tween::Tweens::Kill(StringIdForPackBox);
    }
}

// The bursts are spawned without this object as parent, because they outlast it: they return after
// 4 and 2 seconds, while the box is gone soon after the burst. Scale and position are set anew
// since a pooled object may carry old values.
void FruitBoxEffectHandler::CreateEffect() {
    struct Burst {
        std::string_view file;
        std::string_view name;
        float returnAfter;
    };
    static constexpr Burst kBursts[] = {{kConfetti, "PS_Confetti2DEffect", kConfettiReturn},
                                        {kGetFruitBox, "PS_GetFruitBox", kGetFruitBoxReturn}};
    const engine::Vector3 at = mTransformCache->position();
    for (const Burst& b : kBursts) {
        engine::GameObject* go = PrefabPoolExtensions::SpawnGameObject(nullptr, b.file);
        if (!go) continue;
        go->set_name(b.name);
        go->transform()->set_localScale(engine::Vector3::one());
        go->transform()->set_position(at);
        if (FlowParticleHandler* flow = go->GetComponent<FlowParticleHandler>()) {
            flow->Play();
            flow->DeadToGreenRecycle(b.returnAfter);
        } else {
            // Nothing else would ever take it back.
            PrefabPoolExtensions::GreenRecycle(go);
        }
    }
}

void FruitBoxEffectHandler::GreenRecycle() {
    if (engine::GameObject* go = gameObject(); go && !go->destroyed()) PrefabPoolExtensions::GreenRecycle(go);
}

}  // namespace quillon
