/*
 * Presents one tutorial step and reports its end. The owner sets mTutorial before calling SetData,
 * which resets the overlay, places finger and mask from the targets and picks one of three finger
 * motions or none. In the two guide motions Update passes the finger's world position to the
 * puzzle each frame. Closing stops the finger, tells the puzzle, runs the stored callback once and
 * raises the close event. The step is held as a plain pointer and read again on closing, so it
 * must live until then.
 */
#include "puzzle/loop/FingerTutorial.h"

#include <array>
#include <utility>

#include "app/FWDebugUtil.h"
#include "data/MBLocalization.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/KindViews.h"
#include "toolkit/EventListener.h"
#include "tween/Tweens.h"
#include "ui/OrlUI2DParent.h"
#include "ui/OrlUIPrefs.h"

namespace quillon {
namespace {

void Show(const engine::Ref<engine::GameObject>& part, bool shown) {
    if (engine::GameObject* go = part.get()) go->SetActive(shown);
}

engine::Vector3 WorldOf(const engine::GameObject* target) {
    return target ? target->transform()->position() : engine::Vector3{};
}

}  // namespace

void FingerTutorial::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("FullScreen", &FingerTutorial::FullScreen).Field("WindowSmall", &FingerTutorial::WindowSmall);
}

void FingerTutorial::Awake() {
    engine::GameObject* go = gameObject();
    if (engine::GameObject* window = WindowSmall.get()) mTutoText = KindViews::PartAt<LazyTexture>(window, "TUTO");
    finger = OrlUIPrefs::GO_FindCall_X(go, "finger");
    mCircle = OrlUIPrefs::GO_FindCall_X(go, "circleMask");
    if (engine::GameObject* full = FullScreen.get()) {
        mFullscreen = full->GetComponent<TextureWidget>();
        // The listener holds a Ref and resolves it at the tap, so a tap after the overlay is gone
        // does nothing.
        toolkit::EventListener::Get(full)->onClick = [self = engine::Ref<FingerTutorial>(this)](engine::GameObject*) {
            if (FingerTutorial* overlay = self.get()) overlay->OnClickClose();
        };
    }
}

void FingerTutorial::Update() {
    BubblePuzzle* puzzle = BubblePuzzle::main;
    const engine::GameObject* f = finger.get();
    if (mIsGuide && puzzle && f) puzzle->TutorialGuide(f->transform()->position());
}

// The depth is dropped, so targets at different depths land on one plane; SetData gives the finger
// its own z afterwards.
engine::Vector3 FingerTutorial::WorldPointToLocal(const engine::Vector3& point) const {
    const engine::Vector3 local = transform()->InverseTransformPoint(point);
    return {local.x, local.y, 0};
}

// State of the previous step is cleared before mTutorial is tested, so a call without a step
// leaves no callback behind and IsFilled returns false.
void FingerTutorial::SetData(const Targets& targets, Callback callback) {
    Show(mCircle, false);
    if (TextureWidget* full = mFullscreen.get()) full->set_alpha(kTapAlpha);
    mIsGuide = false;
    mIsCloseable = false;
    mPopupCallback = nullptr;
    mTutorialPosition = engine::Vector3::zero();
    if (BubblePuzzle* puzzle = BubblePuzzle::main) puzzle->DirectionActive(false, nullptr);
    const TutorialData::Tutorial* tutorial = mTutorial;
    if (!tutorial) return;

    if (tutorial->popupType == "Small") {
        if (engine::GameObject* window = WindowSmall.get()) {
            window->SetActive(true);
            window->transform()->set_localPosition({0, tutorial->mPosY, 0});
        }
        if (LazyTexture* picture = mTutoText.get()) {
            picture->set_fileUri(MBLocalization::MakeLangAssetUri(tutorial->message));
            picture->MakePixelPerfect();
        }
    }
    // Without a first target the finger position stays at the overlay's origin.
    if (targets.Count() > 0 && targets[0]) {
        mTutorialPosition = WorldPointToLocal(WorldOf(targets[0]));
        mTutorialPosition.z = kFingerZ;
    }
    // The mask needs a second target; without one the full-screen picture keeps its nearly
    // invisible alpha and no hole is shown.
    if (tutorial->mIsMask && targets.Count() > 1 && targets[1]) {
        if (engine::GameObject* circle = mCircle.get()) {
            circle->SetActive(true);
            circle->transform()->set_localPosition(WorldPointToLocal(WorldOf(targets[1])));
        }
        if (TextureWidget* full = mFullscreen.get()) full->set_alpha(kMaskAlpha);
        FWDebugUtil::LogNote("Tutorial Use mask");
    }
    mPopupCallback = std::move(callback);
    mIsCloseable = tutorial->closeable;

    // mIsFinger is tested first, so arrowType counts only for steps with a finger; any type other
    // than the two guides gets the pulse.
    if (!tutorial->mIsFinger) {
        StopFinger();
    } else if (tutorial->arrowType == "guide") {
        AnimateGuide();
    } else if (tutorial->arrowType == "guide2") {
        AnimateGuide2();
    } else {
        StartFinger();
    }
}

// All motions share kFingerKey, so the old one must be killed before a new one starts, or both
// would drive the same transform. The scale is reset because a killed pulse can stop anywhere
// between 1 and 0.8.
engine::Transform* FingerTutorial::ShowFingerAt(const engine::Vector3& at) {
    tween::Tweens::Kill(kFingerKey);
    engine::GameObject* f = finger.get();
    if (!f) return nullptr;
    f->SetActive(true);
    engine::Transform* t = f->transform();
    t->set_localPosition(at);
    t->set_localScale(engine::Vector3::one());
    return t;
}

// Shrinks to 0.8 in half a second and grows back in the next, so a full beat takes 1 s.
void FingerTutorial::StartFinger() {
    engine::Transform* t = ShowFingerAt(mTutorialPosition);
    if (!t) return;
    tween::Tweens::ScaleLocal(t, kPulseScale, kPulseTime)
        .SetEase(tween::Ease::Linear)
        .SetLoops(-1, tween::LoopType::Yoyo)
        .SetId(kFingerKey);
}

void FingerTutorial::Trace(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                           float seconds) {
    engine::Transform* t = ShowFingerAt(a);
    if (!t) return;
    // The path starts where the finger already stands and ends there too, so restarting the loop
    // shows no jump.
    const std::array<engine::Vector3, 4> rest{b, c, b, a};
    tween::Tweens::PathLocal(t, rest, seconds, tween::PathType::Linear)
        .SetEase(tween::Ease::Linear)
        .SetLoops(-1, tween::LoopType::Restart)
        .SetId(kFingerKey);
}

// A shallow arc above the target: for a target at (0, 0) and cell size s the finger runs (-s,
// 120), (0, 130), (s, 120) and back in 6 s. The offsets have z 0, so the finger keeps its depth.
void FingerTutorial::AnimateGuide() {
    mIsGuide = true;
    const engine::Vector3 p = mTutorialPosition;
    const float s = BubblesFooter::PixelSizeF;
    Trace(p + engine::Vector3{-s, kGuideRise, 0}, p + engine::Vector3{0, kGuideTop, 0},
          p + engine::Vector3{s, kGuideRise, 0}, kGuideTime);
}

// A flat sweep through the target itself, from two cells right to two cells left and back in 4 s.
void FingerTutorial::AnimateGuide2() {
    mIsGuide = true;
    const engine::Vector3 p = mTutorialPosition;
    const float s = BubblesFooter::PixelSizeF;
    Trace(p + engine::Vector3{2 * s, 0, 0}, p, p + engine::Vector3{-2 * s, 0, 0}, kGuide2Time);
}

void FingerTutorial::StopFinger() {
    tween::Tweens::Kill(kFingerKey);
    Show(finger, false);
}

// Only the tap respects mIsCloseable; a direct call to CloseFingerTuto closes any step.
void FingerTutorial::OnClickClose() {
    if (mIsCloseable) CloseFingerTuto();
}

void FingerTutorial::CloseFingerTuto() {
    StopFinger();
    BubblePuzzle* puzzle = BubblePuzzle::main;
    // Clearing the flag stops Update from sending finger positions, which would otherwise go on
    // after the aim line is switched off.
    if (mIsGuide) {
        mIsGuide = false;
        if (puzzle) puzzle->DirectionActive(false, nullptr);
    }
    if (puzzle) puzzle->CloseTutorial();
    if (mPopupCallback) {
        // The member is emptied before the call, so IsFilled is already false inside the callback,
        // and a callback that fills the overlay again keeps its new one.
        Callback callback = std::exchange(mPopupCallback, nullptr);
        if (mTutorial) callback(*mTutorial, mTutorial->step, mShooterState);
    }
    OrlUI2DParent::CallOnEvent(kCloseEvent);
}

}  // namespace quillon
