// Bursts of the pop routines whose particles and animations come later: each is a pooled
// handler that records the call it is played with (PlaceholderLog), keeps its place and
// gives itself back to its pool a second later, so the pops that spawn them see their
// real timing and the pool balances.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace quillon {

class PlaceholderBurst : public engine::Behaviour {
    ENGINE_TYPE(PlaceholderBurst, engine::Behaviour, "")
public:
    static constexpr float kLifeTime = 1;

    PlaceholderBurst() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

protected:
    // Records `name` with `arg` and (re)starts the one-second return to the pool.
    void Hold(std::string_view name, int32_t arg = 0);

private:
    engine::Routine CoRecycle();
};

// The pop burst of one bubble: a colour, the cloud, the wood or the stone effect.
class MatchAnimationHandler : public PlaceholderBurst {
    ENGINE_TYPE(MatchAnimationHandler, PlaceholderBurst, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/MatchAnimation";
    static constexpr int32_t kColorCount = 8;  // colours 0..6 and 7, the colourless burst

    static void DescribeFields(engine::FieldList& fields) { PlaceholderBurst::DescribeFields(fields); }
    static MatchAnimationHandler* Create(engine::GameObject* parent);
    // A colour outside the burst table plays colour 7 (logged once).
    void Play(int32_t color);
    void PlayCloudEffect() { Hold("PlayCloudEffect"); }
    void PlayWoodEffect() { Hold("PlayWoodEffect"); }
    void PlayStoneEffect() { Hold("PlayStoneEffect"); }
};

// The small fire of a bubble in a bomb's area.
class BurningSmallHandler : public PlaceholderBurst {
    ENGINE_TYPE(BurningSmallHandler, PlaceholderBurst, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/BurningSmall";

    static void DescribeFields(engine::FieldList& fields) { PlaceholderBurst::DescribeFields(fields); }
    static BurningSmallHandler* Create(engine::GameObject* parent);
    void Play() { Hold("Play"); }
};

// The crack of a copy bubble that takes a colour.
class CopyCrackerHandler : public PlaceholderBurst {
    ENGINE_TYPE(CopyCrackerHandler, PlaceholderBurst, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CopyColorCracker";

    static void DescribeFields(engine::FieldList& fields) { PlaceholderBurst::DescribeFields(fields); }
    static CopyCrackerHandler* Create(engine::GameObject* parent);
    void Play() { Hold("Play"); }
};

// The level-clear show: spawned under the effect board at the clear start.
class ClearAnimationHandler : public PlaceholderBurst {
    ENGINE_TYPE(ClearAnimationHandler, PlaceholderBurst, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/ClearAnimator";

    static void DescribeFields(engine::FieldList& fields) { PlaceholderBurst::DescribeFields(fields); }
    static ClearAnimationHandler* Create(engine::GameObject* parent);
    void PlayHappyPop() { Hold("PlayHappyPop"); }
};

// The paint splash of a colour bottle.
class ColorBottleCrashHandler : public PlaceholderBurst {
    ENGINE_TYPE(ColorBottleCrashHandler, PlaceholderBurst, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/ColorBottleCrash";

    static void DescribeFields(engine::FieldList& fields) { PlaceholderBurst::DescribeFields(fields); }
    static ColorBottleCrashHandler* Create(engine::GameObject* parent);
    void Play(int32_t color) { Hold("Play", color); }
};

// The trail from a colour mine to one bubble of its colour.
class ColorMineCrashHandler : public PlaceholderBurst {
    ENGINE_TYPE(ColorMineCrashHandler, PlaceholderBurst, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/ColorMineCrash";

    static void DescribeFields(engine::FieldList& fields) { PlaceholderBurst::DescribeFields(fields); }
    static ColorMineCrashHandler* Create(engine::GameObject* parent);
    // The speed is recorded; the trail starts at `from`.
    void Play(const engine::Vector3& from, float speed);

    engine::Vector3 mFrom{};
};

}  // namespace quillon
