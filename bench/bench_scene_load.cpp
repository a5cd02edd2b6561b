// A scene load of 200 small object templates on the stepped clock at 60 frames a second,
// each load replacing the previous scene: the wall time and the frames from `Load` to
// "SCENE_LOAD_FINISHED". The forced-synchronous phase after it is run outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/PrefabManager.h"
#include "content/SceneLoad.h"
#include "engine/Application.h"
#include "engine/Player.h"
#include "ui/OrlUI2DParent.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTemplates = 200;
constexpr float kFrame = 1.0f / 60;
constexpr int kFrameLimit = 1000;

void BM_SceneLoad200Templates(benchmark::State& state) {
    // The process id keeps the folders of benchmark processes running side by side apart.
    const fs::path dir = fs::temp_directory_path() / ("quillon-bench-scene-" + std::to_string(::getpid()));
    const fs::path scene = dir / "ScenesList" / "bench";
    fs::create_directories(scene / "independent");
    std::string files;
    for (int i = 0; i < kTemplates; ++i) {
        const std::string name = "T" + std::to_string(i);
        files += (i ? ", \"" : "\"") + name + "\"";
        // The temporary stream closes at the end of the statement, so each template is completely
        // written before any load reads it.
        std::ofstream(scene / "independent" / (name + ".prefab"))
            << R"({"name": ")" << name << R"(", "children": [{"name": "a"}, {"name": "b"}]})";
    }
    std::ofstream(scene / "index.json") << R"({"GameNode": {"files": [)" << files << "]}}";
    engine::Application::set_resourcesPath(dir.string());

    auto player = std::make_unique<engine::Player>();
    engine::GameObject* root = engine::GameObject::Create("GameApp");
    // The object stays inactive until gamePlay is set, so the choice is in place when it becomes
    // active.
    root->SetActive(false);
    root->AddComponent<quillon::GameApp>()->gamePlay = quillon::GameChoose::Browse;
    root->SetActive(true);
    quillon::AssetBundleManager::Init();
    quillon::AssetBundleWorker::Init();
    quillon::PrefabManager::Init();
    bool finished = false;
    // The lambda holds a reference to the local `finished`, so the observer has to be removed
    // before this function returns.
    const int observer = quillon::OrlUI2DParent::AddObserver([&](std::string_view name, auto) {
        if (name == "SCENE_LOAD_FINISHED") finished = true;
    });

    int64_t frames = 0;
    for (auto _ : state) {
        // The flag is still true from the previous load; without this reset the loop below would
        // end after 0 frames.
        finished = false;
        quillon::SceneLoad::Load("bench", false);
        int n = 0;
        // The limit ends the wait for a load that never reports its finish, after 1000 steps or
        // about 16.7 seconds of stepped time; such a load counts as 1000 frames.
        while (!finished && n < kFrameLimit) {
            player->Step(kFrame);
            ++n;
        }
        frames += n;
        // Each load is drained before the next begins, and as `n` is already added, these steps
        // count neither as time nor as frames.
        state.PauseTiming();
        while (quillon::AssetBundleManager::mForceSync) player->Step(kFrame);
        state.ResumeTiming();
    }
    // kAvgIterations divides the sum by the iterations, giving frames per load.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    engine::GameObject* node = engine::GameObject::Find("GameNode");
    state.counters["instances"] = node ? node->transform()->childCount() : 0;

    quillon::OrlUI2DParent::RemoveObserver(observer);
    quillon::SceneLoad::Reset();
    player.reset();
    quillon::AssetBundleManager::Free();
    // With an error code, remove_all reports a failed deletion there instead of throwing.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_SceneLoad200Templates)->Unit(benchmark::kMillisecond);

}  // namespace
