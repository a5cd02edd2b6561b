// The rabbit show of a screen with a rabbit and seven balls: once the screen is measured,
// and whenever a script asks through the library "RABBIT", everything hides, and 0.6 s
// later the rabbit and the balls pop in, each growing from a tenth of its size while it
// slides a short way into its resting place (the place it has in the scene).
#pragma once

#include <array>
#include <lua.hpp>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace quillon {

class StretchedSticker;

class BallAnimationHandler : public engine::Behaviour {
    ENGINE_TYPE(BallAnimationHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view libName = "RABBIT";
    static constexpr std::string_view kShowRabbit = "ShowRabbit";
    static constexpr size_t kObjects = 8;  // the rabbit, then balls 1 to 7
    // Start of each slide from its resting place (world units).
    static constexpr std::array<engine::Vector3, kObjects> kOffsets{{{0, 0.3f, 0},
                                                                      {-0.2f, -0.2f, 0},
                                                                      {-0.2f, -0.2f, 0},
                                                                      {0.2f, -0.2f, 0},
                                                                      {0.2f, -0.2f, 0},
                                                                      {0.2f, -0.2f, 0},
                                                                      {-0.2f, 0.2f, 0},
                                                                      {0.2f, 0.2f, 0}}};
    static constexpr float kStartScale = 0.1f;
    static constexpr float kGrowSeconds = 0.2f;
    static constexpr float kSlideSpeed = 0.2f;  // world units a second

    BallAnimationHandler() = default;
    // Templates: "kRabbit", "kBallPos01" to "kBallPos07", "Container".
    static void DescribeFields(engine::FieldList& fields);
    // Opens the script library "RABBIT" with ShowRabbit.
    static void Register(lua_State* state);

    // Takes the resting places and starts the show.
    void DoSticker();
    // Hides everything, then after 0.6 s starts every slide.
    engine::Routine ShowRabbit();
    // Restarts ShowRabbit by name.
    void RestartShow();
    void ShowRabbitImpl(const engine::Vector3& from, const engine::Vector3& to, engine::GameObject* object);

    engine::Ref<engine::GameObject> kRabbit;
    engine::Ref<engine::GameObject> kBallPos01;
    engine::Ref<engine::GameObject> kBallPos02;
    engine::Ref<engine::GameObject> kBallPos03;
    engine::Ref<engine::GameObject> kBallPos04;
    engine::Ref<engine::GameObject> kBallPos05;
    engine::Ref<engine::GameObject> kBallPos06;
    engine::Ref<engine::GameObject> kBallPos07;
    engine::Ref<engine::GameObject> Container;
    engine::Ref<StretchedSticker> mSticker;
    // Per object: start and end of its slide (world points).
    std::array<std::array<engine::Vector3, 2>, kObjects> pos{};
    static inline std::array<engine::Vector3, 3> Vector3ArrayPath{};
    static inline BallAnimationHandler* main = nullptr;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The rabbit (0) or ball k.
    engine::GameObject* Object(size_t k) const;
    void SetAllActive(bool active) const;
};

}  // namespace quillon
