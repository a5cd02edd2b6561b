// Scene data names the popup, button, rolling-number, photo, asset-list and sprite-animation
// classes with their fields.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "support/LogCapture.h"
#include "ui/AssetRefList.h"
#include "ui/DigitalRoll.h"
#include "ui/JellyButton.h"
#include "ui/PhotoFill.h"
#include "ui/PhotoTack.h"
#include "ui/PopupAnimation.h"
#include "ui/SpriteAnim.h"
#include "ui/SpriteAnimNodesList.h"

namespace uitest {
namespace {

using namespace quillon;

// One template names all the classes at once. Instantiating it must turn type names into
// components, paths into objects and strings into enum values, without logging an error.
TEST_F(UITest, ScreensDescribeTheirWidgetPartsInTemplates) {
    testsupport::LogCapture log;
    // Paths start at the template's root, not at the object that holds the component: Photo names
    // its sibling as "Top", and an empty path is the root itself.
    engine::ObjectTemplate* tpl = Template(R"({"name": "Popup", "components": [
        {"type": "Quillon.PopupAnimation", "mTarget": {"path": "Body"}}, {"type": "Quillon.AssetRefList", "assets": []}],
      "children": [
        {"name": "Body", "components": [{"type": "Toolkit.Panel"}]},
        {"name": "Button", "components": [{"type": "Engine.BoxCollider"}, {"type": "Quillon.JellyButton"}]},
        {"name": "Score", "components": [{"type": "Toolkit.Label"}, {"type": "Quillon.DigitalRoll"}]},
        {"name": "Top"}, {"name": "Bottom"}, {"name": "Nail"},
        {"name": "Photo", "components": [{"type": "Toolkit.Texture"},
            {"type": "Quillon.PhotoFill", "topPosition": {"path": "Top"}, "bottomPosition": {"path": "Bottom"},
             "Container": {"path": ""}, "scalingInt": "Portrait"},
            {"type": "Quillon.PhotoTack", "tackPosition": {"path": "Nail"}, "tackingInt": "Nail",
             "widgetContainer": {"path": ""}}]},
        {"name": "Hero", "components": [{"type": "Engine.Animator"}, {"type": "Engine.SpriteRenderer"},
            {"type": "Quillon.SpriteAnimNodesList", "m_node2": [3, 4], "m_ang9": 45},
            {"type": "Quillon.SpriteAnim"}]}]})");
    // Both asserts print the captured log, as a bad type or field shows up there and a null
    // pointer alone would not name it.
    ASSERT_TRUE(tpl) << log.Dump();
    engine::GameObject* popup = tpl->Instantiate();
    ASSERT_TRUE(popup) << log.Dump();
    engine::Transform* t = popup->transform();
    auto* show = popup->GetComponent<PopupAnimation>();
    EXPECT_EQ(show->mTarget.get(), t->Find("Body")->gameObject());
    // The data gives only mTarget; the panel is picked up from that target, so Body needs its
    // Panel component.
    EXPECT_EQ(show->originalCanvasGroup.get(), t->Find("Body")->GetComponent<toolkit::Panel>());
    EXPECT_TRUE(popup->GetComponent<AssetRefList>()->assets.empty());
    EXPECT_TRUE(t->Find("Button")->GetComponent<JellyButton>()->interactable());
    // No ID stands in the data, so the component must have made one itself by the end of
    // Instantiate.
    EXPECT_FALSE(t->Find("Score")->GetComponent<DigitalRoll>()->GameObjectUniqueIDStr.empty());
    engine::Transform* photo = t->Find("Photo");
    auto* fill = photo->GetComponent<PhotoFill>();
    EXPECT_EQ(fill->topPosition.get(), t->Find("Top")->gameObject());
    EXPECT_EQ(fill->bottomPosition.get(), t->Find("Bottom")->gameObject());
    EXPECT_EQ(fill->Container.get(), popup);
    EXPECT_EQ(fill->scalingInt, PhotoFillScaling::Portrait);
    auto* tack = photo->GetComponent<PhotoTack>();
    EXPECT_EQ(tack->tackPosition.get(), t->Find("Nail")->gameObject());
    EXPECT_EQ(tack->tackingInt, Tacking::Nail);
    EXPECT_EQ(tack->widgetContainer.get(), popup);
    auto* nodes = t->Find("Hero")->GetComponent<SpriteAnimNodesList>();
    // The number in the field's name is the index: m_node2 fills position 2 and m_ang9 fills angle
    // 9.
    EXPECT_EQ(nodes->GetPositionRaw(2), (engine::Vector2{3, 4}));
    EXPECT_EQ(nodes->GetAngleRaw(9), 45);
    EXPECT_EQ(t->Find("Hero")->GetComponent<SpriteAnim>()->GetCurrentAnimation(), nullptr) << "no default clip";
    // Checked last, so that errors logged by the lookups above count as well.
    EXPECT_FALSE(log.Has("error")) << log.Dump();
}

}  // namespace
}  // namespace uitest
