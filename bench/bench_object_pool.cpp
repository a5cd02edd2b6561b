// A pooled object template with a few children: one spawn and one return through the
// shared object pool, beside instantiating the template and destroying the instance.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchCatalogue.h"
#include "content/AssetBundleManager.h"
#include "content/PrefabManager.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Application.h"
#include "engine/ObjectTemplate.h"
#include "engine/Player.h"

namespace {


constexpr const char* kName = "addons/briskos/Bench";
// A root with a marker, four children, one of them with two children of its own.
constexpr const char* kTemplate = R"({"name": "Bench", "components": [{"type": "Quillon.PrefabDestroyer"}],
    "children": [{"name": "a", "children": [{"name": "a1"}, {"name": "a2"}]}, {"name": "b"},
                 {"name": "c", "components": [{"type": "Engine.MeshFilter"}]}, {"name": "d"}]})";

// The catalogue over a built-in resource folder holding the template, and the pools.
class PoolBench : public benchcatalogue::BenchCatalogue {
public:
    PoolBench() : BenchCatalogue("pool") {
        Write("addons/briskos/Bench.prefab", kTemplate);
        Start();
        quillon::PrefabManager::Init();
        tpl = quillon::AssetBundleManager::Load<engine::ObjectTemplate>(kName);
    }
    engine::ObjectTemplate* tpl = nullptr;
};

void BM_PoolSpawnAndRecycle(benchmark::State& state) {
    PoolBench bench;
    engine::GameObject* parent = engine::GameObject::Create("parent");
    quillon::PrefabPoolExtensions::GreenRecycle(quillon::PrefabPoolExtensions::SpawnGameObject(parent, kName));
    for (auto _ : state) {
        engine::GameObject* go = quillon::PrefabPoolExtensions::SpawnGameObject(parent, kName);
        benchmark::DoNotOptimize(go);
        quillon::PrefabPoolExtensions::GreenRecycle(go);
    }
    state.counters["per_pair"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PoolSpawnAndRecycle);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    PoolBench bench;
    engine::GameObject* parent = engine::GameObject::Create("parent");
    for (auto _ : state) {
        engine::GameObject* go = bench.tpl->Instantiate(parent);
        benchmark::DoNotOptimize(go);
        engine::Object::Destroy(go);
        engine::Object::ProcessDestroyQueue();
    }
    state.counters["per_pair"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace
