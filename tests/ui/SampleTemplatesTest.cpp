// The sample's templates as the tests load them: every template of the source tree loads
// with the component classes registered, and a template copied into the resources folder
// spawns by logical name with the companions it names, as the one made from its file.
#include "support/SampleTemplates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "content/PrefabManager.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "toolkit/Sprite.h"

namespace {

using testsupport::SampleTemplates;

// The states of the animator's controller, in order.
std::vector<std::string> States(const engine::GameObject* go) {
    std::vector<std::string> names;
    const auto* animator = go ? go->GetComponent<engine::Animator>() : nullptr;
    const auto* controller = animator ? dynamic_cast<const engine::AnimatorController*>(
                                            animator->runtimeAnimatorController())
                                      : nullptr;
    if (!controller) return names;
    for (const engine::AnimatorState& s : controller->layers().at(0).states) names.push_back(s.name);
    return names;
}

// The templates of `samples` in the resources folder before the catalogue is built, and the object pool.
class SampleTemplatesTest : public uitest::WidgetTest {
protected:
    void WriteResources() override {
        WidgetTest::WriteResources();
        std::string error;
        ASSERT_TRUE(samples.CopyTo(resources(), error)) << error;
    }
    void SetUp() override {
        WidgetTest::SetUp();
        quillon::PrefabManager::Init();
    }

    SampleTemplates samples;
};

TEST_F(SampleTemplatesTest, EveryTemplateOfTheSampleLoads) {
    const std::vector<std::string> names = samples.TemplateNames();
    EXPECT_FALSE(names.empty()) << samples.folder();
    for (const std::string& name : names) {
        EXPECT_NE(samples.Template(name), nullptr) << name << "\n" << log.Dump();
    }
    EXPECT_EQ(samples.Template("addons/briskos/None"), nullptr);
    EXPECT_EQ(samples.Template("../CMakeLists"), nullptr);
}

// A board template of another folder: an animator naming a controller companion, a sprite
// whose atlas is a child of the template.
class OwnSampleTemplatesTest : public SampleTemplatesTest {
protected:
    void WriteResources() override {
        contenttest::WriteText(own() / "addons/briskos/anim/Bubble.controller",
                               R"({"parameters": [{"name": "Pop", "type": "Trigger"}],
                                   "layers": [{"states": [{"name": "Idle"}, {"name": "Pop"}]}]})");
        contenttest::WriteText(own() / "addons/briskos/Bubble.prefab", R"({"name": "Bubble", "components": [
            {"type": "Engine.Animator", "runtimeAnimatorController": {"asset": "addons/briskos/anim/Bubble"},
             "speed": 0.5}],
            "children": [{"name": "BBL", "components": [{"type": "Toolkit.Sprite", "spriteName": "ball",
                                                         "atlas": {"path": "Atlas"}}]},
                         {"name": "Atlas", "components": [{"type": "Toolkit.ToolkitAtlas", "lazy": true,
                          "fileUri": "addons/atlas/mat/bubbles", "spriteNames": ["ball"], "spriteRects": [0, 0, 64, 48]}]}]})");
        samples = SampleTemplates(own());
        SampleTemplatesTest::WriteResources();
    }

    contenttest::fs::path own() const { return root / "own"; }
};

TEST_F(OwnSampleTemplatesTest, ATemplateSpawnsByNameWithItsCompanionsAsItsFileMakesIt) {
    EXPECT_EQ(samples.TemplateNames(), std::vector<std::string>{"addons/briskos/Bubble"});
    engine::GameObject* spawned = quillon::PrefabPoolExtensions::SpawnGameObject(nullptr, "addons/briskos/Bubble");
    ASSERT_NE(spawned, nullptr) << log.Dump();
    EXPECT_EQ(States(spawned), (std::vector<std::string>{"Idle", "Pop"}));

    engine::ObjectTemplate* made = samples.Template("addons/briskos/Bubble");
    ASSERT_NE(made, nullptr) << log.Dump();
    engine::GameObject* fromFile = made->Instantiate();
    EXPECT_EQ(States(fromFile), States(spawned));
    for (const engine::GameObject* go : {spawned, fromFile}) {
        EXPECT_FLOAT_EQ(go->GetComponent<engine::Animator>()->speed(), 0.5f);
        const auto* sprite = go->transform()->Find("BBL")->gameObject()->GetComponent<toolkit::Sprite>();
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->GetAtlasSprite(), nullptr) << "the atlas child gives the sprite its rect";
        EXPECT_EQ(sprite->GetAtlasSprite()->height, 48);
        EXPECT_EQ(sprite->atlas()->gameObject()->transform()->parent(), go->transform());
    }
}

}  // namespace
