/*
 * Drives renderers, object templates, lines and sprites through the engine's own calls and checks
 * the state that comes back; no drawn pixel is compared. The tests share one fixture, which gives
 * each of them a fresh player to create and destroy objects under. A material is followed from
 * shared object to private copy and on to its end, a whole object tree is built from JSON and read
 * back, and out-of-range indices and sizes are fed in. Asset names in the JSON become objects only
 * through a resolver, which must be set before the template is parsed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/MeshRenderer.h"
#include "engine/ObjectTemplate.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/Player.h"
#include "engine/RawImage.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "support/LogCapture.h"

namespace {

using engine::GameObject;
using engine::Material;
using engine::Renderer;

// Gives a view of the characters without copying them, so the text must outlive the span. The raw
// string literal passed below lasts for the whole run.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

class RendererTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the player exists before the test body starts
    // and goes after it ends. Nothing made under it should be held longer.
    engine::Player player;
};

TEST_F(RendererTest, MaterialIsAnOwnCopyMadeOnceAndTheSharedOneIsLeftAlone) {
    Material* shared = engine::Object::Create<Material>("glow", "Unlit/Additive");
    shared->SetFloat("_Power", 1);
    auto* a = GameObject::Create("a")->AddComponent<engine::MeshRenderer>();
    auto* b = GameObject::Create("b")->AddComponent<engine::MeshRenderer>();
    a->set_sharedMaterial(shared);
    b->set_sharedMaterial(shared);

    // This first call makes the copy and puts it into a's slot. b never asks for a material of its
    // own, so it goes on holding the shared object.
    Material* own = a->material();
    ASSERT_TRUE(own);
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own) << "copied once";
    EXPECT_EQ(a->sharedMaterial(), own) << "the copy takes the shared one's place";
    own->SetFloat("_Power", 3);
    EXPECT_EQ(shared->GetFloat("_Power"), 1);
    EXPECT_EQ(b->sharedMaterial(), shared);

    // Once the copy is destroyed, the plain pointer `own` can no longer be asked anything. A Ref
    // can: it turns false when its object has gone.
    const engine::Ref<Material> copy = own;
    engine::Object::Destroy(a->gameObject());
    // The checks wait for a step, so they also hold when destruction is put off until the frame
    // runs.
    player.Step(0.02f);
    EXPECT_FALSE(copy) << "the copy goes with its renderer";
    EXPECT_FALSE(shared->destroyed());

    // With no shared material there is nothing to copy, and material() gives null and does not
    // make up a default.
    auto* none = GameObject::Create("none")->AddComponent<engine::SpriteRenderer>();
    EXPECT_EQ(none->material(), nullptr);
    EXPECT_TRUE(none->materials().empty());
}

TEST_F(RendererTest, TemplatesCarryEveryRendererKindAndParticleSystems) {
    engine::Texture2D* sheet = engine::Texture2D::Create("sheet", 64, 32);
    engine::Sprite* star = engine::Sprite::Create("star", sheet, {0, 0, 32, 32}, {0.5f, 0.25f}, 64);
    Material* glow = engine::Object::Create<Material>("glow", "Unlit/Additive");
    // The lambda holds references to this test's locals and matches names exactly, whatever type
    // is asked for. An unknown name gives null.
    engine::ObjectTemplate::SetAssetResolver([&](std::string_view name, const engine::Type&) -> engine::Object* {
        if (name == "fx/star") return star;
        if (name == "fx/glow") return glow;
        if (name == "fx/sheet") return sheet;
        return nullptr;
    });
    // Members left out here matter as much as those given: flipY on the sprite and useLightProbes
    // on the line are absent, so the checks below read their defaults, false and true.
    engine::ObjectTemplate* t = engine::ObjectTemplate::CreateFromJson("t", Bytes(R"({"name": "fx", "components": [
        {"type": "Engine.SpriteRenderer", "sprite": {"asset": "fx/star"}, "color": [1, 0, 0, 0.5], "flipX": true,
         "sharedMaterials": [{"asset": "fx/glow"}], "sortingLayerName": "Effects", "sortingOrder": 7}],
      "children": [
        {"name": "line", "components": [{"type": "Engine.LineRenderer", "useWorldSpace": false,
          "positions": [[0, 0, 0], [1, 2, 3]], "castShadows": false, "receiveShadows": false}]},
        {"name": "sparks", "active": false, "components": [
          {"type": "Engine.ParticleSystem", "duration": 1, "loop": false, "startLifetime": 0.5, "startColor": [0, 1, 0, 1]},
          {"type": "Engine.ParticleSystemRenderer", "useLightProbes": false}]},
        {"name": "fade", "components": [{"type": "Engine.RawImage", "texture": {"asset": "fx/sheet"}, "color": [0, 0, 0, 1]},
                                         {"type": "Engine.MeshRenderer", "enabled": false}]}]})"));
    // Clearing the resolver before Instantiate shows that the template already holds the resolved
    // sprite, material and texture. It also drops a lambda whose captured locals end with this
    // test.
    engine::ObjectTemplate::SetAssetResolver(nullptr);
    ASSERT_TRUE(t);
    GameObject* fx = t->Instantiate();

    auto* sprite = fx->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->sprite(), star);
    EXPECT_EQ(sprite->color(), (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(sprite->flipX());
    EXPECT_FALSE(sprite->flipY());
    EXPECT_EQ(sprite->sharedMaterial(), glow);
    EXPECT_EQ(sprite->sortingLayerName(), "Effects");
    EXPECT_EQ(sprite->sortingOrder(), 7);
    // Create took the pivot as a fraction of the 32 x 32 rectangle: 0.5 * 32 = 16 and 0.25 * 32 =
    // 8.
    EXPECT_EQ(star->pivot(), (engine::Vector2{16, 8})) << "in pixels";
    EXPECT_EQ(star->pixelsPerUnit(), 64);

    auto* line = fx->transform()->Find("line")->gameObject()->GetComponent<engine::LineRenderer>();
    EXPECT_FALSE(line->useWorldSpace());
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), (engine::Vector3{1, 2, 3}));
    EXPECT_FALSE(line->castShadows());
    EXPECT_TRUE(line->useLightProbes());

    // Find reaches a child by name even though it is inactive.
    GameObject* sparks = fx->transform()->Find("sparks")->gameObject();
    auto* system = sparks->GetComponent<engine::ParticleSystem>();
    EXPECT_EQ(system->duration(), 1);
    EXPECT_FALSE(system->loop());
    EXPECT_EQ(system->startColor(), (engine::Color{0, 1, 0, 1}));
    EXPECT_FALSE(system->isPlaying()) << "its object is inactive";
    EXPECT_FALSE(sparks->GetComponent<engine::ParticleSystemRenderer>()->useLightProbes());

    auto* fade = fx->transform()->Find("fade")->gameObject()->GetComponent<engine::RawImage>();
    EXPECT_EQ(fade->texture(), sheet);
    EXPECT_FALSE(fade->gameObject()->GetComponent<engine::MeshRenderer>()->enabled());

    // Every renderer below the effect: parents first, the inactive child only when asked.
    std::vector<Renderer*> active, all;
    // The expected order is the root's sprite, then the line, then the two renderers of "fade" in
    // the order the JSON lists them.
    fx->GetComponentsInChildren(active);
    fx->GetComponentsInChildren(all, true);
    EXPECT_EQ(active,
              (std::vector<Renderer*>{sprite, line, fade, fade->gameObject()->GetComponent<engine::MeshRenderer>()}));
    // With inactive objects included, the renderer of "sparks" falls between the line and "fade",
    // which makes five and puts it at index 2.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2], sparks->GetComponent<engine::ParticleSystemRenderer>());
    std::vector<engine::Component*> systems;
    // This overload takes the type at run time. It must pick the system alone and not the
    // ParticleSystemRenderer beside it.
    fx->GetComponentsInChildren(engine::ParticleSystem::StaticType(), true, systems);
    EXPECT_EQ(systems, (std::vector<engine::Component*>{system}));
    std::vector<Renderer*> none;
    sparks->GetComponentsInChildren(none);
    EXPECT_TRUE(none.empty()) << "an inactive object gives nothing without includeInactive";
}

TEST_F(RendererTest, LinesAndSpritesKeepToTheirBounds) {
    auto* line = GameObject::Create("line")->AddComponent<engine::LineRenderer>();
    // A count of 3 makes points 0 to 2, all zero until set.
    line->set_positionCount(3);
    line->SetPosition(2, {1, 1, 1});
    // Indices 3 and -1 lie just outside both ends. Writing there changes nothing and does not grow
    // the line, and reading there gives the zero vector.
    line->SetPosition(3, {9, 9, 9});
    line->SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(3), (engine::Vector3{}));
    EXPECT_EQ(line->positions(), (std::vector<engine::Vector3>{{}, {}, {1, 1, 1}}));
    // A negative count is taken as zero.
    line->set_positionCount(-4);
    EXPECT_EQ(line->positionCount(), 0);

    testsupport::LogCapture log;
    engine::Texture2D* t = engine::Texture2D::Create("t", 16, 16);
    // The rectangle would end at x = 8 + 16 = 24, past the texture's width of 16. The next two
    // fail for zero pixels per unit and for having no texture, and each refusal logs one message.
    EXPECT_EQ(engine::Sprite::Create("wide", t, {8, 0, 16, 16}), nullptr);
    EXPECT_EQ(engine::Sprite::Create("flat", t, {0, 0, 16, 16}, {0.5f, 0.5f}, 0), nullptr);
    EXPECT_EQ(engine::Sprite::Create("none", nullptr, {0, 0, 1, 1}), nullptr);
    EXPECT_EQ(log.Count("Sprite: cannot make"), 3);
}

}  // namespace
