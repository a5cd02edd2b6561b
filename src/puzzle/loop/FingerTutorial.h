// The finger overlay of the in-puzzle tutorial, a component of the tutorial frame that the
// scripts open: the small window with its picture, a finger that points, pulses or traces
// the aiming gesture (the aim line follows it), and a dimming mask with a hole over what
// to tap. A tap on its full-screen picture closes the step and reports back. Main thread.
#pragma once

#include <functional>
#include <string_view>

#include "app/SharedList.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/TutorialData.h"
#include "ui/LazyTexture.h"

namespace quillon {

class FingerTutorial : public engine::Behaviour {
    ENGINE_TYPE(FingerTutorial, engine::Behaviour, "")
public:
    using ShooterState = BubblePuzzle::ShooterState;
    using Callback = std::function<void(const TutorialData::Tutorial&, int32_t, ShooterState)>;
    using Targets = SharedList<engine::GameObject*>;

    static constexpr std::string_view kTemplate = "addons/briskos/FingerTutorial";
    static constexpr std::string_view kFingerKey = "StartFingerAnimation";
    static constexpr std::string_view kCloseEvent = "ZANTIVO_FINGER_CLOSE";
    // Invisible but still catching taps; the dimmed screen of a mask.
    static constexpr float kTapAlpha = 0.008f;
    static constexpr float kMaskAlpha = 192.0f / 255.0f;
    static constexpr float kFingerZ = -12;
    static constexpr float kPulseScale = 0.8f;
    static constexpr float kPulseTime = 0.5f;
    static constexpr float kGuideTime = 6;
    static constexpr float kGuide2Time = 4;
    static constexpr float kGuideRise = 120;
    static constexpr float kGuideTop = 130;

    FingerTutorial() = default;
    static void DescribeFields(engine::FieldList& fields);

    // Fills the overlay with `mTutorial` for `targets`: the first is where the finger
    // points, the second where the mask's hole is.
    void SetData(const Targets& targets, Callback callback);
    void StartFinger();
    void StopFinger();
    void AnimateGuide();
    void AnimateGuide2();
    void CloseFingerTuto();
    // The tap on the full-screen picture: closes only a closeable step.
    void OnClickClose();
    // (local x, local y, 0) of a world point in the overlay's space.
    engine::Vector3 WorldPointToLocal(const engine::Vector3& point) const;
    // Whether SetData filled it and no tap has closed it since.
    bool IsFilled() const { return static_cast<bool>(mPopupCallback); }

    engine::Ref<engine::GameObject> FullScreen;   // scene-assigned
    engine::Ref<engine::GameObject> WindowSmall;  // scene-assigned
    engine::Ref<LazyTexture> mTutoText;           // "TUTO" of the small window
    engine::Ref<engine::GameObject> finger;
    engine::Vector3 mTutorialPosition{};
    ShooterState mShooterState = ShooterState::Stay;
    const TutorialData::Tutorial* mTutorial = nullptr;
    bool mIsGuide = false;
    bool mIsCloseable = false;
    Callback mPopupCallback;
    engine::Ref<TextureWidget> mFullscreen;
    engine::Ref<engine::GameObject> mCircle;  // "circleMask"

protected:
    void Awake() override;
    void Update() override;

private:
    // The finger shown at `at` with unit scale, its tweens killed; none without one.
    engine::Transform* ShowFingerAt(const engine::Vector3& at);
    // A linear path A, B, C, B, A over `seconds`, restarting forever.
    void Trace(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c, float seconds);
};

}  // namespace quillon
