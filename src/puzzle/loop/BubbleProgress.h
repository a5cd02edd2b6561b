// The star gauge of the playing screen: a circular bar filled from the level score, up
// to three star markers around the circle at the level's star scores, and a flying star
// with a burst for each star reached. Every refresh tells the scripts each star the score
// has reached ("ZANTIVO_GAINSTAR"); a star flies once per level.
//
// The star scores come from the level file: only the first three count, and a last score
// of 0 or less divides as 1, so a bad file gives a wrong gauge but no crash.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace toolkit {
class ProgressBar;
class Sprite;
}  // namespace toolkit

namespace quillon {

class ComboPopScore;

class BubbleProgress : public engine::Behaviour {
    ENGINE_TYPE(BubbleProgress, engine::Behaviour, "")
public:
    static constexpr size_t kMaxStars = 3;
    static constexpr std::string_view kStarExplosion = "addons/briskos/StarExplosion";
    static constexpr std::string_view kStarTrail = "addons/briskos/PS_StarABTrail";
    static constexpr std::string_view kGainStarEvent = "ZANTIVO_GAINSTAR";
    static constexpr float kRadius = 60;
    static constexpr float kGaugeMin = 0.2f;
    static constexpr float kGaugeSpan = 0.6f;
    static constexpr float kMarkerSpan = 0.56f;
    static constexpr float kMarkerMax = 0.75f;
    static constexpr int32_t kFlightSound = 685;
    static constexpr int32_t kLandSound = 616;  // + star index

    BubbleProgress() = default;
    // Templates: "kPROGRESS", "kStarBoard", "kGAINSTAR".
    static void DescribeFields(engine::FieldList& fields);

    // Set-up for a level from its star scores; an empty array changes no marker.
    void Init(std::span<const int32_t> arrayScores);
    // After every change of the level score; writes `popScore.star`.
    void SetProgress(ComboPopScore& popScore);
    void AnimationStar(int32_t index);
    static void PlayPathTrailEffect(std::span<const engine::Vector3> path, float duration);
    // A star burst under `parent` (none: the scene root), or none.
    static engine::GameObject* Create(engine::GameObject* parent);

    engine::Ref<toolkit::ProgressBar> kPROGRESS;
    engine::Ref<engine::GameObject> kStarBoard;  // the flying stars "STAR-1" to "STAR-3"
    engine::Ref<engine::GameObject> kGAINSTAR;   // the markers, named the same way
    std::vector<engine::Ref<toolkit::Sprite>> mStars;
    std::array<engine::Ref<toolkit::Sprite>, kMaxStars> mStarEffects;
    std::array<engine::Ref<engine::GameObject>, kMaxStars> mGoStarEffects;
    std::vector<int32_t> mScores;
    int32_t mGainStars = 0;
    std::string StringIdForProgress;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    // The scores that count: the first three at most.
    size_t StarCount() const { return std::min(mScores.size(), kMaxStars); }
    void StopStars();

    std::array<std::string, kMaxStars> mStarKeys;
    std::array<std::array<engine::Vector3, 3>, kMaxStars> mPaths{};
};

// The idle bobbing of a goods icon: up to a fixed height and back, with pauses, while
// the object is enabled.
class GameGoodsHandler : public engine::Behaviour {
    ENGINE_TYPE(GameGoodsHandler, engine::Behaviour, "")
public:
    static constexpr engine::Vector3 endPosition{0, 102, 0};

    GameGoodsHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    // Gives `target` the handler when it has none, puts it back at its origin and starts
    // the bobbing.
    static void Do(engine::GameObject* target);

    engine::Ref<engine::Transform> m_TransformCache;
    engine::Vector3 originPosition{};

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResetOrigin();
    void StartBobbing();
    std::string mKey;
};

}  // namespace quillon
