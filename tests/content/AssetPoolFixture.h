// The asset pools over a catalogue of built-in resources: a player on the stepped clock,
// the loader worker (resource loads finish a frame or two after they are asked for) and
// the asset-pool manager with its five pools. Helpers write the resource files.
#pragma once

#include <memory>
#include <string>

#include "ContentFixture.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolManager.h"
#include "content/SceneLoad.h"
#include "engine/AsyncOperation.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "support/WavBytes.h"

namespace contenttest {

// A w × h RGBA32 raw texture.
inline std::string RawTexture(uint8_t w = 2, uint8_t h = 2) {
    std::string bytes(engine::Texture2D::kRawHeaderSize, '\0');
    engine::RawTextureHeader header;
    header.width = w;
    header.height = h;
    engine::Texture2D::EncodeRawHeader(header, reinterpret_cast<uint8_t*>(bytes.data()));
    bytes.append(static_cast<size_t>(w) * h * 4, '\x7f');
    return bytes;
}

using testsupport::Wav;

class AssetPoolFixture : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        WriteResources();
        player = std::make_unique<engine::Player>();
        quillon::AssetBundleManager::Init();
        quillon::AssetBundleWorker::Init();
        quillon::AssetPoolManager::Init();
        manager = quillon::AssetPoolManager::mInstance.get();
    }
    void TearDown() override {
        quillon::SceneLoad::Reset();
        quillon::AssetBundleManager::mPostUnloadUnusedAssets = false;
        player.reset();
        engine::AsyncOperation::ClearAll();
        quillon::GameGlobal::Reset();
        ContentFixture::TearDown();
    }
    // Files the catalogue must see before it is built.
    virtual void WriteResources() {}

    void Frame(float seconds = 0.001f) { player->Step(seconds); }
    void Frames(int n, float seconds = 0.001f) { player->StepFrames(n, seconds); }
    // Frames until `done` holds, at most `limit`; the number run.
    template <class F>
    int FramesUntil(F done, int limit = 20) {
        int n = 0;
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

    std::unique_ptr<engine::Player> player;
    quillon::AssetPoolManager* manager = nullptr;
    testsupport::LogCapture log;
};

}  // namespace contenttest
