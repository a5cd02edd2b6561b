// Base of the one-shot burst handlers: a pooled handler that, when played, spawns one
// burst at the top of the scene where the handler stands, returns it to the pool after a
// while, waits a tail time and returns itself. The routine stops when the handler goes
// back to the pool early; the burst it spawned then goes back too, so no burst is left
// at the top of the scene for good.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace quillon {

// Returns a spawned object to the pool when it goes out of scope, unless returned already;
// tweens still moving it are killed first, so a later user of the instance does not see it move.
class PooledReturn {
public:
    explicit PooledReturn(engine::GameObject* obj) : mObj(obj) {}
    ~PooledReturn() { Return(); }
    PooledReturn(const PooledReturn&) = delete;
    PooledReturn& operator=(const PooledReturn&) = delete;
    void Return();

private:
    engine::Ref<engine::GameObject> mObj;
};

class BurstHandler : public engine::Behaviour {
    ENGINE_TYPE(BurstHandler, engine::Behaviour, "")
public:
    // Seconds a burst is shown before it goes back to the pool.
    static constexpr float kBurstTime = 0.6f;

    BurstHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }

    // An instance of `file` at the top of the scene, or none.
    static engine::GameObject* SpawnBurst(std::string_view file);

    engine::Ref<engine::Transform> mTrans;

protected:
    void Awake() override { mTrans = transform(); }
    using Spawner = engine::GameObject* (*)();
    // Starts the burst routine `routine`: spawns a burst with `spawn`, names it `name`
    // unless empty (both literals), shows it at uniform scale `scale`, then waits `tail` seconds.
    void StartBurst(std::string_view routine, Spawner spawn, std::string_view name, float scale, float tail);
    // Waits `tail` seconds and returns the handler to the pool.
    engine::Routine Tail(float tail);

private:
    engine::Routine CoBurst(Spawner spawn, std::string_view name, float scale, float tail);
};

}  // namespace quillon
