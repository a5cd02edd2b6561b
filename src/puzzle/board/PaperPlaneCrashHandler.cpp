/*
 * Flies a pooled plane in two steps, a loop and then a four-point curve, and gives its object back
 * to the pool. Play stops the flight in progress and wraps CoPathAnimation in a new task held by
 * mTaskFlyer; disabling the component stops that task as well. The routine is static and holds the
 * plane through a Ref, which it tests at the start, after the loop and before recycling.
 */
#include "puzzle/board/PaperPlaneCrashHandler.h"

#include <stdexcept>

#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "content/PrefabPoolExtensions.h"
#include "data/MBInfoMgr.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/KindViews.h"
#include "ui/AutoMotionFactory.h"

namespace quillon {

namespace {

// Gives null both when the table has no such row and when the row's curve is rejected; only the
// second case is logged. The caller takes null as "do not fly".
std::shared_ptr<const engine::AnimationCurve> FlightCurve() {
    mb_data_curve_list* row = mb_data_curve_list::Find(PaperPlaneCrashHandler::kCurveId);
    if (!row) return nullptr;
    try {
        return row->GetCurve();
    } catch (const std::invalid_argument& e) {
        FWDebugUtil::LogError("[PaperPlaneCrashHandler] curve {0} unusable: {1}", PaperPlaneCrashHandler::kCurveId,
                              e.what());
        return nullptr;
    }
}

}  // namespace

PaperPlaneCrashHandler* PaperPlaneCrashHandler::Create(engine::GameObject* parent2) {
    return KindViews::Spawn<PaperPlaneCrashHandler>(parent2, kTemplate);
}

void PaperPlaneCrashHandler::StopFlight() {
    if (mTaskFlyer) mTaskFlyer->Stop();
    mTaskFlyer.reset();
}

void PaperPlaneCrashHandler::OnDisable() { StopFlight(); }

void PaperPlaneCrashHandler::Play(const engine::Vector3& ToDestation, float duration) {
    // The old task goes first, so two flights never steer one transform together.
    StopFlight();
    mTaskFlyer = std::make_unique<Fenwold::Libs::Tasks::TaskCoroutine>(
        CoPathAnimation(engine::Ref<PaperPlaneCrashHandler>(this), ToDestation, duration), 0.0f);
}

engine::Routine PaperPlaneCrashHandler::CoPathAnimation(engine::Ref<PaperPlaneCrashHandler> plane,
                                                        engine::Vector3 ToDestation, float duration) {
    PaperPlaneCrashHandler* self = plane.get();
    if (!self) co_return;
    engine::Transform* t = self->mTransformCache.get();
    const engine::Vector3 from = t->position();
    const float r = BubblesFooter::Pix2InvScrHeight * kLoopPitches * BubblesFooter::PixelF;
    // A target to the left gives -1, anything else, straight up or down included, gives 1. The
    // sign sets the loop's sense and the side to which the curve bulges.
    const float s = ToDestation.x - from.x < 0 ? -1.0f : 1.0f;

    const std::shared_ptr<const engine::AnimationCurve> curve = FlightCurve();
    if (!curve) {
        // With no ease the plane waits 0.6 seconds where it is and is then recycled; `duration`
        // plays no part.
        co_yield CoroutineTool::GetWaitForSeconds(kNoCurveStay);
    } else {
        // Each motion is stepped here, so that a stop of the task ends it at the next frame.
        engine::Routine loop = AutoMotionFactory::Circle2DToGlobal(t, r, kLoopTime, s, *curve, true, kFacing);
        while (loop.MoveNext()) co_yield std::move(loop.Current());
        // The object can go away during the loop's yields, and the steps below use its transform.
        if (!plane) co_return;

        const engine::Vector3 mid = (from + ToDestation) * 0.5f;
        // Both inner control points lie beside the midpoint, on the target's side. From (0, 0) to
        // (1, 2) the midpoint is (0.5, 1), which gives (0.62, 0.88) and (0.62, 1.12).
        array3[0] = mid + engine::Vector3{kBulge * s, -kBulge, 0};
        array3[1] = mid + engine::Vector3{kBulge * s, kBulge, 0};
        array3[2] = ToDestation;
        engine::Routine path =
            AutoMotionFactory::Bezier4Global(t, array3[0], array3[1], array3[2], duration, *curve, true, kFacing);
        while (path.MoveNext()) co_yield std::move(path.Current());
    }
    if (PaperPlaneCrashHandler* done = plane.get()) PrefabPoolExtensions::GreenRecycle(done->gameObject());
}

}  // namespace quillon
