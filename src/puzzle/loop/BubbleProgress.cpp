/*
 * Drives a round score gauge with up to three stars, and a separate component that bobs an object
 * up and down. Init stores the score thresholds, places the markers around the gauge and hides the
 * flying stars. SetProgress then fills the gauge and starts a flight for a reached star whose
 * object is still inactive, so the active flag doubles as the record that it has flown. Awake must
 * run before both, since it finds the stars and builds the tween keys.
 */
#include "puzzle/loop/BubbleProgress.h"

#include <algorithm>
#include <cmath>

#include "app/AudioSourceMgr.h"
#include "app/FPMath.h"
#include "app/FWArg.h"
#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "puzzle/loop/ComboPopScore.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Sprite.h"
#include "tween/Tweens.h"
#include "ui/OrlUI2DParent.h"
#include "ui/OrlUIPrefs.h"
#include "ui/WidgetTweenExtension.h"

namespace quillon {
namespace {

// The same names are looked up under two parents: the flying stars on the star board and the
// markers on the gauge.
constexpr std::array<std::string_view, BubbleProgress::kMaxStars> kStarNames{"STAR-1", "STAR-2", "STAR-3"};
constexpr engine::Vector3 kPathBend{0.05f, -0.05f, 0};
constexpr int kPathResolution = 10;
constexpr float kGrowTime = 0.2f;
constexpr float kFlyAt = 0.5f;
constexpr float kFlyTime = 0.5f;
constexpr float kFlyScale = 0.38f;
// The flight runs from 0.5 to 1.0, so the burst follows 0.2 after the star has arrived.
constexpr float kLandAt = 1.2f;
constexpr float kBurstLife = 2;
constexpr float kTrailLife = 4;
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kClearWhite{1, 1, 1, 0};

}  // namespace

void BubbleProgress::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("kPROGRESS", &BubbleProgress::kPROGRESS)
        .Field("kStarBoard", &BubbleProgress::kStarBoard)
        .Field("kGAINSTAR", &BubbleProgress::kGAINSTAR);
}

void BubbleProgress::Awake() {
    StringIdForProgress = WidgetTweenExtension::ObjectKey(this) + "Progress-";
    for (size_t i = 0; i < kMaxStars; ++i) {
        // A key of its own for each star lets one flight be completed or killed without touching
        // the others.
        mStarKeys[i] = StringIdForProgress + GCOptimize::X_IntToString(static_cast<int32_t>(i));
        engine::GameObject* star = OrlUIPrefs::GO_FindCall_X(kStarBoard.get(), kStarNames[i]);
        mGoStarEffects[i] = star;
        if (!star) continue;
        mStarEffects[i] = star->GetComponent<toolkit::Sprite>();
        star->SetActive(false);
    }
    mStars.reserve(kMaxStars);
    mScores.reserve(kMaxStars);
}

void BubbleProgress::StopStars() {
    for (size_t i = 0; i < kMaxStars; ++i) {
        tween::Tweens::Kill(mStarKeys[i]);
        if (engine::GameObject* star = mGoStarEffects[i].get()) tween::Tweens::Kill(star->transform());
    }
}

void BubbleProgress::OnDisable() {
    tween::Tweens::Complete(StringIdForProgress);
    StopStars();
}

void BubbleProgress::Init(std::span<const int32_t> arrayScores) {
    // A level without star scores reaches no star of the level before it.
    if (arrayScores.empty()) {
        // Clearing the scores is the whole reset here; the gauge value, the markers and running
        // tweens stay as they are.
        mScores.clear();
        return;
    }
    tween::Tweens::Complete(StringIdForProgress);
    // Flights are stopped before the stars are hidden below, so none left from the previous set
    // goes on moving.
    StopStars();
    if (toolkit::ProgressBar* bar = kPROGRESS.get()) bar->set_value(0);
    mScores.assign(arrayScores.begin(), arrayScores.end());
    const size_t n = StarCount();
    mStars.clear();
    mGainStars = 0;
    // The lower bound of 1 keeps the divisions by the last score valid when that score is 0.
    const float last = static_cast<float>(std::max(1, mScores[n - 1]));
    for (size_t i = 0; i < n; ++i) {
        engine::GameObject* marker = OrlUIPrefs::GO_FindCall_X(kGAINSTAR.get(), kStarNames[i]);
        // A missing marker is stored as null, so index i still means star i.
        mStars.emplace_back(marker ? marker->GetComponent<toolkit::Sprite>() : nullptr);
        if (!marker) continue;
        // Scores are placed in proportion to the last one: 100, 200 and 400 give 0.25, 0.5 and 1
        // before span and offset are applied. The clamped fraction of a turn then becomes degrees.
        const float angle =
            std::clamp(static_cast<float>(mScores[i]) / last * kMarkerSpan + kGaugeMin, kGaugeMin, kMarkerMax) * 360;
        // An angle of 0 gives (0, radius) and 90 gives (-radius, 0); the coordinates are rounded
        // up to whole units.
        marker->transform()->set_localPosition(
            {-std::ceil(FPMath::Sin(angle) * kRadius), std::ceil(FPMath::Cos(angle) * kRadius), 0});
    }
    for (size_t i = 0; i < n; ++i) {
        if (engine::GameObject* star = OrlUIPrefs::GO_FindCall_X(kStarBoard.get(), kStarNames[i])) {
            // Hiding a star also re-arms it, because SetProgress starts a flight just for an
            // inactive one.
            star->SetActive(false);
        }
    }
}

void BubbleProgress::SetProgress(ComboPopScore& popScore) {
    const int32_t s = popScore.score;
    const size_t n = StarCount();
    const float last = n > 0 ? static_cast<float>(std::max(1, mScores[n - 1])) : 1.0f;
    // A score beyond the last threshold holds the gauge at its upper end; without star scores it
    // rests at its minimum.
    const float value = n > 0 ? std::clamp(static_cast<float>(s) / last * kGaugeSpan + kGaugeMin, kGaugeMin,
                                           kGaugeMin + kGaugeSpan)
                              : kGaugeMin;
    if (toolkit::ProgressBar* bar = kPROGRESS.get()) bar->set_value(value);
    for (size_t i = 0; i < n; ++i) {
        // The loop goes through all thresholds, so the highest reached star is the one left in the
        // result. With 100, 200 and 400 a score of 250 sets 1, then 2. The event is raised for
        // each reached star on every call, so listeners get it repeatedly; the flight starts once.
        if (s < mScores[i]) continue;
        const int32_t star = static_cast<int32_t>(i) + 1;
        popScore.star = star;
        const FWArg args[] = {FWArg(star)};
        OrlUI2DParent::CallOnEvent(kGainStarEvent, args);
        const engine::GameObject* flying = mGoStarEffects[i].get();
        if (flying && !flying->activeSelf()) AnimationStar(static_cast<int32_t>(i));
    }
}

void BubbleProgress::AnimationStar(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= kMaxStars) return;
    const auto i = static_cast<size_t>(index);
    // An earlier run under this key is completed before the star is set back to its starting
    // state.
    tween::Tweens::Complete(mStarKeys[i], true);
    engine::GameObject* star = mGoStarEffects[i].get();
    if (!star) return;
    star->SetActive(true);
    engine::Transform* t = star->transform();
    t->set_localScale(engine::Vector3::zero());
    t->set_localPosition(engine::Vector3::zero());
    toolkit::Sprite* sprite = mStarEffects[i].get();
    if (sprite) sprite->set_color(kClearWhite);

    // The path lives in the object because the callbacks below read it after this method has
    // returned, and each star has its own slot so that overlapping flights do not overwrite each
    // other.
    std::array<engine::Vector3, 3>& path = mPaths[i];
    path[0] = t->position();
    const toolkit::Sprite* marker = i < mStars.size() ? mStars[i].get() : nullptr;
    // Without a marker the path ends where it began, and the star makes a small loop out to the
    // bend and back.
    path[2] = marker ? marker->transform()->position() : path[0];
    path[1] = (path[0] + path[2]) * 0.5f + kPathBend;

    // The callbacks hold a reference they can test, and do nothing once the gauge is gone.
    engine::Ref<BubbleProgress> self(this);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, tween::Tweens::ScaleLocal(t, 1, kGrowTime).SetEase(tween::Ease::InSine));
    if (sprite) seq.Insert(0, WidgetTweenExtension::DOColor(sprite, kWhite, kGrowTime));
    // The trail starts with the flight and uses the same path, duration and ease, which keeps it
    // on the star.
    seq.InsertCallback(kFlyAt, [self, i] {
        if (BubbleProgress* gauge = self.get()) PlayPathTrailEffect(gauge->mPaths[i], kFlyTime);
    });
    seq.Insert(kFlyAt, tween::Tweens::Path(t, path, kFlyTime, tween::PathType::CatmullRom, kPathResolution)
                           .SetEase(tween::Ease::OutSine));
    seq.Insert(kFlyAt, tween::Tweens::ScaleLocal(t, kFlyScale, kFlyTime));
    seq.Insert(kFlyAt, tween::Tweens::RotateLocal(t, {0, 0, -360}, kFlyTime));
    seq.InsertCallback(kLandAt, [self, i] {
        BubbleProgress* gauge = self.get();
        if (!gauge) return;
        // Each star has its own landing sound, numbered upwards from the base by its index.
        AudioSourceMgr::PlaySound(kLandSound + static_cast<int32_t>(i), false, 0, 0, 0);
        engine::GameObject* burst = Create(nullptr);
        if (!burst) return;
        burst->transform()->set_position(gauge->mPaths[i][2]);
        if (FlowParticleHandler* flow = burst->GetComponent<FlowParticleHandler>()) {
            flow->Play();
            flow->DeadToGreenRecycle(kBurstLife);
        }
    });
    seq.SetId(mStarKeys[i]);
    AudioSourceMgr::PlaySound(kFlightSound, false, 0, 0, 0);
}

void BubbleProgress::PlayPathTrailEffect(std::span<const engine::Vector3> path, float duration) {
    if (path.empty()) return;
    engine::GameObject* trail = PrefabPoolExtensions::SpawnGameObject(nullptr, kStarTrail);
    if (!trail) return;
    trail->set_name("PS_StarABTrail");
    engine::Transform* t = trail->transform();
    t->set_localScale(engine::Vector3::one());
    // Placed on the first point before it plays, so a pooled trail does not show at its previous
    // position.
    t->set_position(path[0]);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, tween::Tweens::Path(t, path, duration, tween::PathType::CatmullRom, kPathResolution)
                      .SetEase(tween::Ease::OutSine));
    seq.SetId(WidgetTweenExtension::ObjectKey(trail));
    if (FlowParticleHandler* flow = trail->GetComponent<FlowParticleHandler>()) {
        flow->Play();
        // The trail object is kept well beyond the half second of flight before it is recycled.
        flow->DeadToGreenRecycle(kTrailLife);
    }
}

engine::GameObject* BubbleProgress::Create(engine::GameObject* parent) {
    return PrefabPoolExtensions::SpawnGameObject(parent, kStarExplosion);
}

// Bobbing goods.

void GameGoodsHandler::Do(engine::GameObject* target) {
    if (!target) return;
    GameGoodsHandler* handler = target->GetComponent<GameGoodsHandler>();
    if (!handler) handler = target->AddComponent<GameGoodsHandler>();
    // Resetting first kills a running sequence, so a repeated call restarts the bobbing instead of
    // stacking a second one.
    handler->ResetOrigin();
    handler->StartBobbing();
}

void GameGoodsHandler::Awake() {
    m_TransformCache = transform();
    mKey = WidgetTweenExtension::ObjectKey(gameObject());
    // The rest position is taken once, here; a later move of the object is undone by the next
    // reset.
    originPosition = transform()->localPosition();
}

void GameGoodsHandler::OnEnable() { Do(gameObject()); }

// Leaves the object at rest, so that it is not re-enabled in the middle of a move.
void GameGoodsHandler::OnDisable() { ResetOrigin(); }

void GameGoodsHandler::ResetOrigin() {
    tween::Tweens::Kill(mKey);
    engine::Transform* t = m_TransformCache.get();
    if (!t) return;
    tween::Tweens::Kill(t);
    t->set_localPosition(originPosition);
}

void GameGoodsHandler::StartBobbing() {
    engine::Transform* t = m_TransformCache.get();
    if (!t) return;
    constexpr float kPause = 2;
    constexpr float kRiseTime = 1;
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.AppendInterval(kPause);
    seq.Append(tween::Tweens::MoveLocal(t, endPosition, kRiseTime).SetEase(tween::Ease::InSine));
    seq.AppendInterval(kPause);
    // One pass lasts 2 + 1 + 2 = 5 seconds and is then played backwards, so the pauses join to 4
    // seconds at either end. It loops without end until ResetOrigin kills it by its key.
    seq.SetLoops(-1, tween::LoopType::Yoyo);
    seq.SetId(mKey);
}

}  // namespace quillon
