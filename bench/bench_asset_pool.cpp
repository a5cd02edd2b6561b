// The asset-pool manager's per-frame work when there is nothing to do: its completion pass
// with the sprite-animation pool's plays, and that pass with the texture pool's paced
// tick at the end of the frame. The pools hold loaded entries and an idle sprite animation.
// And a sound played by table id with its clip in the sound pool, stopped at once so its
// source goes back to the pool for the next play.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchAllocations.h"
#include "BenchCatalogue.h"
#include "app/AudioSourceMgr.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetPoolManager.h"
#include "content/AssetPool_SpriteAnim.h"
#include "content/AssetPool_Texture.h"
#include "data/MBInfoMgr.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/WavBytes.h"
#include "ui/SpriteAnim.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;

// The catalogue over a built-in resource folder with a texture and a clip, the manager and
// its pools with both loaded, and a sprite animation that has played the clip.
class PoolsBench : public benchcatalogue::BenchCatalogue {
public:
    PoolsBench() : BenchCatalogue("assetpool") {
        std::string raw = {4, 0, 4, 0, 4, 1, 0, 0};
        raw.append(4 * 4 * 4, '\x7f');
        Write("tex/a.tex", raw);
        Write("SpritesList/walk.anim", R"({"length": 1, "loop": true})");
        Start();
        quillon::AssetPoolManager::Init();
        quillon::AssetPoolManager::mTexturesPool->Load("tex/a");
        quillon::AssetPoolManager::mSpritesAnimPool->AssetPool::Load("SpritesList/walk");
        engine::GameObject* go = engine::GameObject::Create("hero");
        go->AddComponent<engine::Animator>();
        quillon::SpriteAnim* anim = go->AddComponent<quillon::SpriteAnim>();
        player->StepFrames(10, 0.01f);
        anim->PlayAnimation("walk", 1);
        manager = quillon::AssetPoolManager::mInstance.get();
    }
    quillon::AssetPoolManager* manager = nullptr;
};

void BM_ManagerFramePassIdle(benchmark::State& state) {
    PoolsBench bench;
    for (int i = 0; i < 100; ++i) bench.manager->Update();
    const size_t before = gAllocations;
    for (auto _ : state) bench.manager->Update();
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_ManagerFramePassIdle);

void BM_ManagerFramePassAndTextureTickIdle(benchmark::State& state) {
    PoolsBench bench;
    quillon::AssetPool_Texture* textures = quillon::AssetPoolManager::mTexturesPool;
    for (int i = 0; i < 100; ++i) {
        bench.manager->Update();
        textures->Tick();
    }
    const size_t before = gAllocations;
    for (auto _ : state) {
        bench.manager->Update();
        textures->Tick();
    }
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_ManagerFramePassAndTextureTickIdle);

void BM_PlaySoundById(benchmark::State& state) {
    PoolsBench bench;
    bench.Write("Sounds/pop.wav", testsupport::Wav(0.05f));
    quillon::GameGlobal::LoadConfig();
    quillon::AudioSourceMgr::Init();
    auto& rows = quillon::mb_data_sound_list::GetView();
    rows.Reset(1);
    auto row = std::make_unique<quillon::mb_data_sound_list>();
    row->id = 601;
    row->path = quillon::MBString("pop");
    rows.Add(std::move(row));
    quillon::AssetPoolManager::mSoundsPool->Load("Sounds/pop");
    auto play = [] {
        const uint32_t handle = quillon::AudioSourceMgr::PlaySound(601, false, 0, 0, 0);
        quillon::AudioSourceMgr::StopSound(handle, 0);
        return handle;
    };
    for (int i = 0; i < 10; ++i) {
        if (play() == 0) state.SkipWithError("the sound did not play");
    }
    const size_t before = gAllocations;
    for (auto _ : state) benchmark::DoNotOptimize(play());
    ReportAllocations(state, gAllocations - before);
    rows.Reset(0);
    quillon::GameGlobal::Reset();
}
BENCHMARK(BM_PlaySoundById);

}  // namespace
