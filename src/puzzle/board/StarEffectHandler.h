// The gained-star flight of a result screen: for each earned star, one after another, a
// big star drops towards its slot, the slot lights up with a sound, and at the end the
// flying stars all leave together. The scripts reach it through "ClickGainStars".
// A slot that is not assigned, or a flying star the pool cannot give, is skipped; the
// other stars and every slot's timing and sound stay.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace quillon {

class LazyTexture;

class StarEffectHandler : public engine::Behaviour {
    ENGINE_TYPE(StarEffectHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kStarTemplate = "addons/briskos/Star_05_Anim";
    static constexpr std::array<std::string_view, 2> file{"addons/textures/BIGSTAR-01", "addons/textures/BIGSTAR-02"};
    static constexpr int32_t kMaxStars = 3;
    static constexpr std::array<int32_t, kMaxStars> kSounds{664, 665, 666};
    // Where each slot's star starts, from the slot (world units).
    static constexpr std::array<engine::Vector3, kMaxStars> kLaunchOffsets{
        {{-0.3f, 0.3f, 0}, {0, 0.3f, 0}, {0.3f, 0.3f, 0}}};
    static constexpr float kStartScale = 10;
    static constexpr float kShrinkSeconds = 0.1f;
    static constexpr float kFlightSpeed = 0.1f;  // world units a second

    StarEffectHandler() = default;
    // Templates: "kStar1", "kStar2", "kStar3".
    static void DescribeFields(engine::FieldList& fields);

    // The flight of `nGainStars` stars (above 3 as 3, below 1 none).
    void Play(int32_t nGainStars);
    void StarFly(const engine::Vector3& from, const engine::Vector3& to, engine::GameObject* star);
    // A flying star under `parent`, or none.
    static engine::GameObject* CreateStar(engine::GameObject* parent);

    engine::Ref<engine::GameObject> kStar1;
    engine::Ref<engine::GameObject> kStar2;
    engine::Ref<engine::GameObject> kStar3;
    engine::Ref<LazyTexture> mStar1Tex;
    engine::Ref<LazyTexture> mStar2Tex;
    engine::Ref<LazyTexture> mStar3Tex;
    // Per slot: where its star starts, and the slot.
    std::array<std::array<engine::Vector3, 2>, kMaxStars> pos{};
    // The path of the star being launched, rewritten for each launch.
    static inline std::array<engine::Vector3, 3> Vector3ArrayPath{};

protected:
    void Awake() override;

private:
    engine::Routine CoAnimationEffect(int32_t nGainStars);
    engine::GameObject* Slot(int32_t i) const;
    LazyTexture* SlotTexture(int32_t i) const;
};

}  // namespace quillon
