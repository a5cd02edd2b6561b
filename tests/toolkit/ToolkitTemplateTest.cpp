/*
 * Builds a small UI screen from a JSON template and checks that its components come out with the
 * template's values and then work in a running scene. The fixture registers the toolkit's classes
 * and installs an asset resolver, both of which the JSON relies on. The first test goes from
 * parsing to fields, then steps frames to see the draw call and a click. The second looks up
 * component names in the factory.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "ToolkitFixture.h"
#include "engine/ComponentFactory.h"
#include "engine/Input.h"
#include "engine/ObjectTemplate.h"
#include "support/LogCapture.h"
#include "toolkit/Toolkit.h"
#include "toolkit/ToolkitDrawCall.h"

namespace {

using engine::GameObject;

// A view, not a copy: s must outlive the span, as the static literal kScreen does.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

class ToolkitTemplateTest : public toolkittest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        toolkit::Toolkit::RegisterClasses();
        // The lambda reads material through this when an asset is asked for, and answers nullptr
        // for any other name.
        engine::ObjectTemplate::SetAssetResolver([this](std::string_view name, const engine::Type&) -> engine::Object* {
            return name == "ui/atlas" ? material : nullptr;
        });
    }
    // The resolver is static state that holds this, so it is cleared before the fixture goes away.
    void TearDown() override { engine::ObjectTemplate::SetAssetResolver({}); }
};

// spriteRects and spriteBorders hold four numbers per name in spriteNames, so frame gets the rect
// 0, 40, 40, 40 and borders of 10. The path "Atlas" is looked up from the template's root, as
// Atlas is a sibling of Button and not its child.
constexpr std::string_view kScreen = R"({
  "name": "Screen",
  "components": [
    {"type": "Toolkit.Panel", "depth": 2, "clipping": "SoftClip", "baseClipRegion": [0, 0, 400, 200],
     "clipSoftness": [2, 3], "renderQueue": "StartAt", "startingRenderQueue": 3100}
  ],
  "children": [
    {"name": "Atlas", "components": [
      {"type": "Toolkit.ToolkitAtlas", "material": {"asset": "ui/atlas"}, "spriteNames": ["box", "frame"],
       "spriteRects": [0, 0, 30, 30, 0, 40, 40, 40], "spriteBorders": [0, 0, 0, 0, 10, 10, 10, 10]}]},
    {"name": "Button", "components": [
      {"type": "Toolkit.Sprite", "atlas": {"path": "Atlas"}, "spriteName": "frame", "spriteType": "Sliced",
       "width": 120, "height": 40, "pivot": "Left", "depth": 3, "color": [1, 0, 0, 1]},
      {"type": "Engine.BoxCollider", "center": [60, 0, 0], "size": [120, 40, 0]},
      {"type": "Toolkit.EventListener"}
    ]}
  ]
})";

TEST_F(ToolkitTemplateTest, APanelASpriteAndABoxColliderComeWithTheirFields) {
    testsupport::LogCapture log(false);
    engine::ObjectTemplate* tpl = engine::ObjectTemplate::CreateFromJson("screen", Bytes(kScreen));
    ASSERT_NE(tpl, nullptr) << log.Dump();
    GameObject* screen = tpl->Instantiate(ui);
    ASSERT_NE(screen, nullptr);

    auto* p = screen->GetComponent<toolkit::Panel>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->depth(), 2);
    EXPECT_EQ(p->clipping(), toolkit::Clipping::SoftClip);
    EXPECT_EQ(p->baseClipRegion(), (engine::Vector4{0, 0, 400, 200}));
    EXPECT_EQ(p->clipSoftness(), (engine::Vector2{2, 3}));
    EXPECT_EQ(p->renderQueue(), toolkit::RenderQueue::StartAt);

    GameObject* button = screen->transform()->Find("Button")->gameObject();
    auto* sprite = button->GetComponent<toolkit::Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->atlas(), screen->transform()->Find("Atlas")->gameObject()->GetComponent<toolkit::ToolkitAtlas>());
    EXPECT_EQ(sprite->spriteName(), "frame");
    EXPECT_EQ(sprite->type(), toolkit::SpriteType::Sliced);
    EXPECT_EQ(sprite->width(), 120);
    EXPECT_EQ(sprite->pivot(), toolkit::Pivot::Left);
    EXPECT_EQ(sprite->depth(), 3);
    EXPECT_EQ(sprite->color(), (engine::Color{1, 0, 0, 1}));
    ASSERT_NE(sprite->GetAtlasSprite(), nullptr);
    EXPECT_EQ(sprite->GetAtlasSprite()->borderTop, 10);
    auto* box = button->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), (engine::Vector3{120, 40, 0}));
    EXPECT_EQ(box->center(), (engine::Vector3{60, 0, 0}));

    bool clicked = false;
    button->GetComponent<toolkit::EventListener>()->onClick = [&](GameObject* go) { clicked = go == button; };
    Step();
    EXPECT_EQ(sprite->panel(), p);
    ASSERT_NE(sprite->drawCall(), nullptr);
    EXPECT_EQ(sprite->drawCall()->renderQueue(), 3100);
    // The borders cut frame into 3 × 3 quads of 4 vertices, 36 in all.
    EXPECT_EQ(sprite->geometry.verts.size, 9 * 4);
    // The Left pivot puts the sprite at x 0 to 120, and the collider centred on 60 covers the same
    // span, so x = 100 hits. Centred on 0 it would end at 60.
    engine::Input::PressTouch(0, Screen(100, 0));
    engine::Input::ReleaseTouch(0);
    Step(2);
    EXPECT_TRUE(clicked);
}

TEST_F(ToolkitTemplateTest, EveryToolkitClassIsRegisteredUnderItsName) {
    for (const char* name : {"Toolkit.Root", "Toolkit.Camera", "Toolkit.Panel", "Toolkit.ToolkitAtlas", "Toolkit.Sprite",
                             "Toolkit.Texture", "Toolkit.BitmapFont", "Toolkit.Label", "Toolkit.TypewriterEffect",
                             "Toolkit.Toggle", "Toolkit.ProgressBar", "Toolkit.Slider", "Toolkit.TextInput",
                             "Toolkit.SpriteAnimation", "Toolkit.ScaleTween", "Toolkit.EventListener",
                             "Toolkit.WidgetContainer", "Engine.Camera", "Engine.BoxCollider", "Engine.BoxCollider2D"}) {
        EXPECT_NE(engine::ComponentFactory::Find(name), nullptr) << name;
    }
}

}  // namespace
