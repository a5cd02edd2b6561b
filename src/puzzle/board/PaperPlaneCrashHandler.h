// The flight of a set-off paper plane: one loop in the air, then a curve to the cell it
// will hit, then back to the object pool. The flight runs as a task, so it is not tied to
// the plane's routines; disabling the plane stops it. Visual only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/TaskCoroutine.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace quillon {

class PaperPlaneCrashHandler : public engine::Behaviour {
    ENGINE_TYPE(PaperPlaneCrashHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/PaperPlaneCrash";
    // The ease of both motions, from the curve table.
    static constexpr int32_t kCurveId = 100006;
    // Loop radius in cell pitches.
    static constexpr float kLoopPitches = 1.52f;
    static constexpr float kLoopTime = 1;
    static constexpr float kFacing = -90;
    // Sideways and vertical offsets of the curve's control points, world units.
    static constexpr float kBulge = 0.12f;
    static constexpr float kNoCurveStay = 0.6f;

    PaperPlaneCrashHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static PaperPlaneCrashHandler* Create(engine::GameObject* parent2);

    // Stops the running flight and flies from where the plane is to `ToDestation`, the
    // final curve taking `duration` seconds.
    void Play(const engine::Vector3& ToDestation, float duration);

    engine::Ref<engine::Transform> mTransformCache;
    std::unique_ptr<Fenwold::Libs::Tasks::TaskCoroutine> mTaskFlyer;
    // Control points of the curve, shared by every flight.
    static inline std::array<engine::Vector3, 3> array3{};

protected:
    void Awake() override { mTransformCache = transform(); }
    void OnDisable() override;

private:
    static engine::Routine CoPathAnimation(engine::Ref<PaperPlaneCrashHandler> plane, engine::Vector3 ToDestation,
                                           float duration);
    void StopFlight();
};

}  // namespace quillon
