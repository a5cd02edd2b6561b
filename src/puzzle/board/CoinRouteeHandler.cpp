/*
 * Flies a pooled icon along a three-point path and a pooled star trail along the same points, each
 * on a tween sequence of its own. AnimationCoin spawns the icon, fills the shared scratch path,
 * builds the icon's sequence and then passes the path on to AnimationStarFlow. Each sequence takes
 * the instance id of its object as its id, and anything still registered under that id is ended
 * first. The callback appended to each sequence gives the object back at the end of the path.
 */
#include "puzzle/board/CoinRouteeHandler.h"

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "tween/Tweens.h"

namespace quillon {

namespace {

// Guards the cast to size_t in CreateCoin, where a negative shape would turn into a huge index.
// With five entries, 0 and 4 pass while -1 and 5 fail.
bool KnownShape(int32_t shape) { return shape >= 0 && shape < static_cast<int32_t>(CoinRouteeHandler::ShapeUri.size()); }

// A path tween of the world position along `path`, as the flights and their trails run.
tween::Tween PathTween(engine::Transform* t, std::span<const engine::Vector3> path, float speedOrTime,
                       bool speedBased) {
    tween::Tween move =
        tween::Tweens::Path(t, path, speedOrTime, tween::PathType::Linear, CoinRouteeHandler::kPathResolution);
    // Icon and trail share this ease, so with equal speed and path they stay together all the way.
    move.SetEase(tween::Ease::InSine).SetSpeedBased(speedBased);
    return move;
}

}  // namespace

engine::GameObject* CoinRouteeHandler::Spawn(engine::GameObject* parent2, std::string_view file) {
    return PrefabPoolExtensions::SpawnGameObject(parent2, file);
}

engine::GameObject* CoinRouteeHandler::CreateCoin(engine::GameObject* parent2, int32_t shape) {
    if (!KnownShape(shape)) {
        FWDebugUtil::LogWarning("[CoinRouteeHandler] no icon for shape {0}", shape);
        return nullptr;
    }
    return Spawn(parent2, ShapeUri[static_cast<size_t>(shape)]);
}

engine::GameObject* CoinRouteeHandler::CreateShape(engine::GameObject* parent2, int32_t shape) {
    // Shape 0 is the gold bubble here only. AnimationCoin goes through CreateCoin, so a flight of
    // shape 0 uses the first entry of ShapeUri instead.
    if (shape == 0) return Spawn(parent2, kGoldShape);
    return CreateCoin(parent2, shape);
}

engine::GameObject* CoinRouteeHandler::CreateStarFlow(engine::GameObject* parent2) { return Spawn(parent2, kStarFlow); }

void CoinRouteeHandler::AnimationCoin(engine::GameObject* parent2, int32_t shape, const engine::Vector3& from,
                                      const engine::Vector3& to, float pathSpeed, int32_t bubbleType,
                                      Callback callback) {
    engine::GameObject* icon = CreateCoin(parent2, shape);
    if (!icon) {
        // Credited at once rather than lost.
        FWDebugUtil::LogWarning("[CoinRouteeHandler] no icon of shape {0}: bubble type {1} credited at once", shape,
                                bubbleType);
        // Runs before AnimationCoin returns, while a normal flight calls back later from its
        // tween; callers must be ready for both.
        if (callback) callback(bubbleType);
        return;
    }
    const std::string id = GCOptimize::X_IntToString(icon->GetInstanceID());
    // A pooled icon can come back with the instance id of its earlier use, so a tween left under
    // that id has to end before a new one moves the same transform.
    tween::Tweens::Complete(id, false);

    Vector3ArrayPath[0] = from;
    Vector3ArrayPath[2] = to;
    // The midpoint plus the bend: from (0, 0, 0) to (2, 4, 0) the middle point is (1.05, 1.95, 0).
    Vector3ArrayPath[1] = (from + to) * 0.5f + kBend;

    engine::Transform* t = icon->transform();
    t->set_position(from);
    t->set_localScale(engine::Vector3::one());

    engine::Ref<engine::GameObject> held(icon);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, PathTween(t, Vector3ArrayPath, pathSpeed, true));
    // The icon is looked up again through the reference on arrival. If it is gone by then, only
    // the recycling is skipped and the callback still runs.
    seq.AppendCallback([held, callback, bubbleType] {
        if (engine::GameObject* go = held.get()) PrefabPoolExtensions::GreenRecycle(go);
        if (callback) callback(bubbleType);
    });
    seq.SetId(id).SetAutoKill(true);

    // Reads the scratch path just filled, so nothing may rewrite it before this call. A trail that
    // cannot be spawned leaves the icon's flight as it is.
    AnimationStarFlow(Vector3ArrayPath, pathSpeed, true);
}

void CoinRouteeHandler::AnimationStarFlow(std::span<const engine::Vector3> path, float Speed, bool IsSpeedBased) {
    // An empty path has no first point to place the trail on.
    if (path.empty()) return;
    engine::GameObject* trail = CreateStarFlow(nullptr);
    if (!trail) return;
    const std::string id = GCOptimize::X_IntToString(trail->GetInstanceID());
    tween::Tweens::Complete(id, false);

    engine::Transform* t = trail->transform();
    t->set_position(path[0]);
    t->set_localScale(engine::Vector3::one());

    engine::Ref<FlowParticleHandler> particles(trail->GetComponent<FlowParticleHandler>());
    if (FlowParticleHandler* flow = particles.get()) {
        // Looping covers a flight of whatever length; the arrival callback turns it off before
        // handing the trail over for its return.
        flow->SetLoop(true);
        flow->Play();
    }
    engine::Ref<engine::GameObject> held(trail);
    tween::Sequence seq = tween::Tweens::NewSequence();
    seq.Insert(0, PathTween(t, path, Speed, IsSpeedBased));
    seq.AppendCallback([held, particles] {
        if (FlowParticleHandler* flow = particles.get()) {
            flow->SetLoop(false);
            flow->DeadToGreenRecycle(kTrailReturn);
        } else if (engine::GameObject* go = held.get()) {
            // Without the particle component nothing else would return the trail.
            PrefabPoolExtensions::GreenRecycle(go);
        }
    });
    seq.SetId(id).SetAutoKill(true);
}

}  // namespace quillon
