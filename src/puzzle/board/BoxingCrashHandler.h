// The owl's punch and stun effects: pooled objects from "addons/briskos/PS_Boxing" and
// "addons/briskos/PS_StunSleepy" that carry this one behaviour. The punch shoots its glove
// from one world point to another, fades its trail, flashes its impact and gives itself
// back to the pool; the stun stars loop until their owner gives them back. Each part
// ("BBL" and, under it, "trail" and "expo") may be missing from a template: what is
// missing is skipped and the timings stay.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "tween/InlineFunction.h"

namespace toolkit {
class Sprite;
class SpriteAnimation;
}  // namespace toolkit

namespace quillon {

class BoxingCrashHandler : public engine::Behaviour {
    ENGINE_TYPE(BoxingCrashHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kBoxingTemplate = "addons/briskos/PS_Boxing";
    static constexpr std::string_view kStunTemplate = "addons/briskos/PS_StunSleepy";
    static constexpr std::string_view kBalloonPath = "BBL";
    static constexpr std::string_view kTrailPath = "trail";
    static constexpr std::string_view kExpoPath = "expo";
    static constexpr std::string_view kShockName = "BoxingShock";
    static constexpr int32_t kPunchSound = 858;
    static constexpr int32_t kFps = 12;
    static constexpr float kPunchTime = 0.1f;
    static constexpr float kTrailFade = 0.2f;
    static constexpr float kExpoFade = 0.12f;

    BoxingCrashHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    // Pooled effects under `parent` at local zero; none when the pool gives none.
    static BoxingCrashHandler* CreateBoxingShock(engine::GameObject* parent);
    static BoxingCrashHandler* CreateStunShock(engine::GameObject* parent);

    // The punch from `from` to `to` (world points); `onComplete`, when given, runs once the
    // effect is back in the pool.
    void PlayBoxingShock(const engine::Vector3& from, const engine::Vector3& to, tween::Callback onComplete = nullptr);
    void PlayStunShock();
    void DoDataExchange() {}

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<toolkit::Sprite> mBalloon;
    engine::Ref<toolkit::SpriteAnimation> mAnimCtrl;
    engine::Ref<toolkit::Sprite> mTrail;
    engine::Ref<toolkit::Sprite> mExpo;

protected:
    void Awake() override;

private:
    engine::Routine CoStartBoxingShock(engine::Vector3 from, engine::Vector3 to, tween::Callback onComplete);
    engine::Routine CoStartStunShock();
};

}  // namespace quillon
