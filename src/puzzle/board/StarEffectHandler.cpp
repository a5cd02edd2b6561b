/*
 * Flies pooled stars to the result slots and lights the slots in turn. Awake caches each slot's
 * texture; Play starts CoAnimationEffect, which fixes the start and end points first, then for
 * each earned star spawns one, launches it through StarFly and changes the slot's picture a moment
 * later. The stars belong to a local object of the coroutine, so their return to the pool is tied
 * to the routine's end.
 */
#include "puzzle/board/StarEffectHandler.h"

#include <algorithm>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/PopSlide.h"
#include "ui/LazyTexture.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

// The stars of one flight: they go back to the pool when the flight ends, and also when it
// is cut short (the screen closes), as they fly at the top of the scene and would stay.
struct FlyingStars {
    PooledList<engine::Ref<engine::GameObject>> list;
    FlyingStars() = default;
    // A copy would recycle the same stars a second time.
    FlyingStars(const FlyingStars&) = delete;
    FlyingStars& operator=(const FlyingStars&) = delete;
    ~FlyingStars() {
        for (int32_t i = 0; i < list->Count(); ++i) {
            if (engine::GameObject* star = (*list)[i].get()) PrefabPoolExtensions::GreenRecycle(star);
        }
    }
};

}  // namespace

void StarEffectHandler::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("kStar1", &StarEffectHandler::kStar1)
        .Field("kStar2", &StarEffectHandler::kStar2)
        .Field("kStar3", &StarEffectHandler::kStar3);
}

void StarEffectHandler::Awake() {
    const auto texture = [](const engine::Ref<engine::GameObject>& slot) {
        engine::GameObject* go = slot.get();
        return go ? GCOptimize::X_GetComponent<LazyTexture>(go) : nullptr;
    };
    mStar1Tex = texture(kStar1);
    mStar2Tex = texture(kStar2);
    mStar3Tex = texture(kStar3);
}

engine::GameObject* StarEffectHandler::Slot(int32_t i) const {
    // `i` must be 0 to 2; nothing checks it here.
    const engine::Ref<engine::GameObject>* slots[] = {&kStar1, &kStar2, &kStar3};
    return slots[i]->get();
}

LazyTexture* StarEffectHandler::SlotTexture(int32_t i) const {
    const engine::Ref<LazyTexture>* textures[] = {&mStar1Tex, &mStar2Tex, &mStar3Tex};
    return textures[i]->get();
}

engine::GameObject* StarEffectHandler::CreateStar(engine::GameObject* parent) {
    engine::GameObject* star = PrefabPoolExtensions::SpawnGameObject(parent, kStarTemplate);
    if (!star) return nullptr;
    engine::Transform* t = star->transform();
    // A pooled star may still have the place and scale of its last flight.
    t->set_localPosition(engine::Vector3::zero());
    t->set_localRotation(engine::Quaternion::identity());
    t->set_localScale(engine::Vector3::one());
    return star;
}

void StarEffectHandler::Play(int32_t nGainStars) {
    CoroutineToolX::X_StartBoostCoroutine(this, "CoAnimationEffect", CoAnimationEffect(nGainStars));
}

void StarEffectHandler::StarFly(const engine::Vector3& from, const engine::Vector3& to, engine::GameObject* star) {
    if (!star) return;
    Vector3ArrayPath[0] = from;
    // The midpoint keeps the path straight: a slot at (1, 1) with the first offset gives (0.7,
    // 1.3), (0.85, 1.15), (1, 1).
    Vector3ArrayPath[1] = (from + to) * 0.5f;
    Vector3ArrayPath[2] = to;
    PopSlide::Play(star->transform(), Vector3ArrayPath, kStartScale, kShrinkSeconds, kFlightSpeed,
                   GCOptimize::X_IntToString(star->GetInstanceID()), true);
}

engine::Routine StarEffectHandler::CoAnimationEffect(int32_t nGainStars) {
    for (int32_t i = 0; i < kMaxStars; ++i) {
        const engine::GameObject* slot = Slot(i);
        if (!slot) continue;
        // World positions, taken for the assigned slots before the first wait, so a slot that
        // moves during the effect does not shift the later launches.
        pos[i][1] = slot->transform()->position();
        pos[i][0] = pos[i][1] + kLaunchOffsets[i];
    }
    FlyingStars stars;
    const int32_t earned = std::min(nGainStars, kMaxStars);
    for (int32_t i = 0; i < earned; ++i) {
        if (Slot(i)) {
            if (engine::GameObject* star = CreateStar(nullptr)) {
                StarFly(pos[i][0], pos[i][1], star);
                stars.list->Add(star);
            }
        }
        // One pass lasts 0.05 + 0.37 = 0.42 s, so three stars take about 1.26 s.
        co_yield CoroutineTool::waitForSeconds_0_05;
        if (LazyTexture* lit = SlotTexture(i)) {
            lit->set_fileUri(file[0]);
            lit->MarkAsChanged();
        }
        AudioSourceMgr::PlaySound(kSounds[i], false, -1, -1, 0);
        co_yield CoroutineTool::waitForSeconds_0_37;
    }
}

}  // namespace quillon
