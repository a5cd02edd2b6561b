// Sprite animations' per-frame work: 200 sprites playing a looping clip through the shared
// state machine, with the asset-pool manager's pass (which ticks the sprite-animation pool)
// walking 20 sprites whose next play waits for a clip still loading. The benchmark steps
// the pool manager and the animators itself and never the engine's loads, so the waiting
// clip stays loading for the whole run. Reports the heap allocations of a frame (`allocs`).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetPoolManager.h"
#include "content/AssetPool_SpriteAnim.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/AssetBundleLayout.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "platform/qv_gameware.h"
#include "ui/SpriteAnim.h"

namespace {

namespace fs = std::filesystem;
using benchalloc::gAllocations;
using benchalloc::ReportAllocations;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSprites = 200;
constexpr int kWaiting = 20;

void BM_PlayingSpriteAnimations(benchmark::State& state) {
    // The clips come from a bundle of the application package that "ab_idx" lists.
    const fs::path dir = fs::temp_directory_path() / ("quillon-bench-spriteanim-" + std::to_string(::getpid()));
    const fs::path apk = dir / "app" / "base.apk";
    fs::create_directories(apk / "assets");
    fs::create_directories(dir / "res");
    fs::create_directories(dir / "persist");
    const std::string walk = R"({"length": 1, "loop": true})", jump = R"({"length": 0.5})";
    auto bytes = [](const std::string& s) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    std::vector<uint8_t> bundle;
    std::string error;
    engine::AssetBundleLayout::Encode(
        {{engine::AssetKind::AnimationClip, "Assets/Data/SpritesList/walk.anim", bytes(walk)},
         {engine::AssetKind::AnimationClip, "Assets/Data/SpritesList/jump.anim", bytes(jump)}},
        bundle, error);
    std::ofstream(apk / "assets" / "anims.bytes", std::ios::binary)
        .write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
    std::ofstream(dir / "res" / "ab_idx.txt") << "anims.bytes";
    engine::Application::set_resourcesPath((dir / "res").string());
    engine::Application::set_persistentDataPath((dir / "persist").string());
    engine::Application::set_dataPath((dir / "app" / "data").string());
    quillon::qv_gameware::dataPath = apk.string();
    quillon::AssetBundleUri::Reset();
    auto player = std::make_unique<engine::Player>();
    quillon::AssetBundleManager::Init();
    quillon::AssetPoolManager::Init();
    quillon::AssetPoolManager* manager = quillon::AssetPoolManager::mInstance.get();
    quillon::AssetPool_SpriteAnim* pool = quillon::AssetPoolManager::mSpritesAnimPool;
    pool->AssetPool::Load("SpritesList/walk");

    std::vector<quillon::SpriteAnim*> anims;
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < kSprites; ++i) {
        engine::GameObject* go = engine::GameObject::Create("sprite");
        animators.push_back(go->AddComponent<engine::Animator>());
        anims.push_back(go->AddComponent<quillon::SpriteAnim>());
    }
    player->StepFrames(2, kFrame);
    bool ready = true;
    for (quillon::SpriteAnim* anim : anims) ready = anim->PlayAnimation("walk", 1) && ready;
    for (int i = 0; i < kWaiting; ++i) ready = anims[static_cast<size_t>(i)]->PlayAnimation("jump", 1) && ready;
    ready = ready && anims.back()->IsPlaying("walk") && anims.front()->HaveAnimationRequest();
    if (!ready) state.SkipWithError("the clips did not play or queue");

    auto frame = [&] {
        manager->Update();
        for (engine::Animator* animator : animators) animator->Update(kFrame);
    };
    for (int i = 0; i < 60; ++i) frame();
    const size_t before = gAllocations;
    for (auto _ : state) frame();
    ReportAllocations(state, gAllocations - before);
    state.counters["sprites"] = kSprites;
    state.counters["waiting"] = static_cast<double>(pool->mSpritesList.size());

    player.reset();
    quillon::AssetBundleManager::Free();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_PlayingSpriteAnimations)->Unit(benchmark::kMicrosecond);

}  // namespace
