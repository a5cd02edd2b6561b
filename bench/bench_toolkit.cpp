// The toolkit's per-frame work: refilling changed widgets with draw-call rebuilds, a frame
// with nothing changed, and pointer dispatch over many colliders. Each reports the heap
// allocations of a frame (`allocs`), counted by this program's operator new.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchAllocations.h"
#include "support/UiScene.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/Texture2D.h"
#include "toolkit/Camera.h"
#include "toolkit/EventReceiver.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"
#include "toolkit/Sprite.h"
#include "toolkit/ToolkitAtlas.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using engine::GameObject;

constexpr float kFrame = 1.0f / 60.0f;

// A root, a UI camera that sees the plane z = 0 one unit to a pixel, and an atlas.
struct Scene : testsupport::UiScene {
    Scene() {
        BuildUi(false);

        std::vector<uint8_t> raw(engine::Texture2D::kRawHeaderSize + 128 * 128 * 4);
        engine::RawTextureHeader header;
        header.width = header.height = 128;
        engine::Texture2D::EncodeRawHeader(header, raw.data());
        auto* material = engine::Object::Create<engine::Material>("atlas", "Unlit/Transparent Colored");
        material->set_mainTexture(engine::Texture2D::CreateFromRaw("atlas", raw));
        atlas = GameObject::Create("Atlas")->AddComponent<toolkit::ToolkitAtlas>();
        atlas->set_material(material);
        atlas->AddSprite({"frame", 0, 0, 40, 40, 10, 10, 10, 10});
    }

    toolkit::Sprite* AddSprite(GameObject* parent, float x, float y) {
        auto* s = GameObject::Create("s", parent)->AddComponent<toolkit::Sprite>();
        s->set_atlas(atlas);
        s->set_spriteName("frame");
        s->set_type(toolkit::SpriteType::Sliced);
        s->SetDimensions(30, 30);
        s->transform()->set_localPosition({x, y, 0});
        return s;
    }

    engine::Player player;
    toolkit::ToolkitAtlas* atlas = nullptr;
};

// 5 panels of 100 sliced sprites; every frame every sprite changes size and one sprite
// of each panel changes depth, so each panel refills and rebuilds its draw calls.
void BM_RefillChangedSlicedSprites(benchmark::State& state) {
    Scene scene;
    std::vector<std::vector<toolkit::Sprite*>> panels(5);
    for (int p = 0; p < 5; ++p) {
        auto* panel = GameObject::Create("Panel", scene.ui)->AddComponent<toolkit::Panel>();
        panel->set_depth(p);
        for (int i = 0; i < 100; ++i) {
            panels[static_cast<size_t>(p)].push_back(
                scene.AddSprite(panel->gameObject(), static_cast<float>(i % 10) * 32, static_cast<float>(i / 10) * 32));
        }
    }
    int frame = 0;
    auto change = [&] {
        const int size = 30 + frame % 2 * 4;
        for (auto& sprites : panels) {
            for (toolkit::Sprite* s : sprites) s->SetDimensions(size, size);
            sprites[static_cast<size_t>(frame % 100)]->set_depth(frame % 3);
        }
        ++frame;
    };
    for (int i = 0; i < 10; ++i) {
        change();
        scene.player.Step(kFrame);
    }
    const size_t before = gAllocations;
    for (auto _ : state) {
        change();
        scene.player.Step(kFrame);
    }
    ReportAllocations(state, gAllocations - before);
    state.counters["sprites"] = 500;
}
BENCHMARK(BM_RefillChangedSlicedSprites)->Unit(benchmark::kMicrosecond);

// The same scene with nothing changed: no fill, nothing allocated.
void BM_UnchangedFrame(benchmark::State& state) {
    Scene scene;
    for (int p = 0; p < 5; ++p) {
        auto* panel = GameObject::Create("Panel", scene.ui)->AddComponent<toolkit::Panel>();
        for (int i = 0; i < 100; ++i) {
            scene.AddSprite(panel->gameObject(), static_cast<float>(i % 10) * 32, static_cast<float>(i / 10) * 32);
        }
    }
    scene.player.StepFrames(10, kFrame);
    const size_t before = gAllocations;
    for (auto _ : state) scene.player.Step(kFrame);
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

class Receiver : public engine::Behaviour, public toolkit::EventReceiver {
public:
    void OnDrag(engine::Vector2 delta) override { benchmark::DoNotOptimize(delta); }
    void OnDragOver(GameObject* go) override { benchmark::DoNotOptimize(go); }
};

// 200 buttons with colliders; one finger pressed on the first drags over them all.
void BM_DispatchMovingFinger(benchmark::State& state) {
    Scene scene;
    auto* panel = GameObject::Create("Panel", scene.ui)->AddComponent<toolkit::Panel>();
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i % 20) * 30 - 285, y = static_cast<float>(i / 20) * 30 - 135;
        toolkit::Sprite* s = scene.AddSprite(panel->gameObject(), x, y);
        s->gameObject()->AddComponent<engine::BoxCollider>()->set_size({30, 30, 0});
        s->gameObject()->AddComponent<Receiver>();
    }
    engine::Input::PressTouch(0, scene.ScreenOf(-285, -135));
    scene.player.Step(kFrame);
    int f = 0;
    auto move = [&] {
        ++f;
        engine::Input::MoveTouch(
            0, scene.ScreenOf(-285 + static_cast<float>(f % 20) * 30, -135 + static_cast<float>(f / 20 % 10) * 30));
        scene.player.Step(kFrame);
    };
    for (int i = 0; i < 200; ++i) move();
    const size_t before = gAllocations;
    for (auto _ : state) move();
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_DispatchMovingFinger)->Unit(benchmark::kMicrosecond);

}  // namespace
