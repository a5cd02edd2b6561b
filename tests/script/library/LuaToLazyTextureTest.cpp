/*
 * Covers the LazyTexture binding together with the object functions for greyscale, docking and
 * panel alpha. Each test builds a small widget tree under the fixture's panel, runs a script on it
 * and reads shader, size, position or alpha from the widgets. Where a function works on a tree,
 * the objects around the target matter as much as the target, since they show how far the call
 * reaches.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "WidgetScriptFixture.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "script/library/LuaToLazyTexture.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/Sprite.h"
#include "ui/LazyTexture.h"

namespace uitest {
namespace {

using engine::GameObject;
using quillon::LazyTexture;
using quillon::LuaToLazyTexture;
using ::testing::HasSubstr;

// A lazy texture `lt` under the panel and a label `l`.
class LuaToLazyTextureTest : public WidgetScriptTest {
protected:
    void SetUp() override {
        WidgetScriptTest::SetUp();
        lazy = Add<LazyTexture>("lt");
        Add<toolkit::Label>("l");
    }
    // A missing shader gives "none", so a comparison fails with a readable value instead of
    // following a null pointer.
    static std::string ShaderOf(const LazyTexture* t) {
        const engine::Shader* s = t->shader();
        return s ? s->name() : "none";
    }
    LazyTexture* lazy = nullptr;
};

TEST_F(LuaToLazyTextureTest, ClassHoldsItsRowsInOrder) {
    ExpectRows("LazyTexture", LuaToLazyTexture::Rows(),
               {"GetClassType", "SetTexture", "SetTextureColor", "SetFillAmount", "SetVisible", "SetPosition",
                "GetPosition", "SetDrawFlip", "SetDrawDepth", "SetDrawAlpha", "SetBaseOnWidth", "SetBaseOnHeight",
                "SetGrayscale", "GO_index"});
    // The object itself is made global as well, so that the component lookup by class name can be
    // compared with the widget `lt`.
    Global("o", lazy->gameObject());
    ExpectCases({
        {"tostring(lt:GetClassType())", "LazyTexture"},
        {"o:GO_GetComponent('LazyTexture') == lt", "true"},
        {"J(lt:SetDrawDepth(4))", "0:"},
        {"J(lt:SetDrawAlpha(0.5))", "0:"},
    });
    EXPECT_EQ(lazy->depth(), 4);
    EXPECT_FLOAT_EQ(lazy->alpha(), 0.5f);
}

TEST_F(LuaToLazyTextureTest, TextureTintAndFill) {
    // Both sides are odd on purpose: 37 by 21 must become 38 by 22, which neither copying the size
    // nor rounding down would give.
    engine::Texture2D* texture = engine::Texture2D::Create("pic", 37, 21);
    auto* material = engine::Object::Create<engine::Material>("pic", "Unlit/Transparent Colored");
    material->set_mainTexture(texture);
    lazy->set_material(material);
    // A starting size unlike the texture's lets the first SetTexture call prove that the URI
    // changes without a resize.
    lazy->SetDimensions(10, 10);
    ASSERT_EQ(Run("lt:SetTexture('ui/a')"), "");
    EXPECT_EQ(lazy->fileUri(), "ui/a");
    EXPECT_EQ(lazy->width(), 10);
    // Any true value resizes, to the texture's size rounded up to even sides.
    ASSERT_EQ(Run("lt:SetTexture('ui/b', 1)"), "");
    EXPECT_EQ(lazy->fileUri(), "ui/b");
    EXPECT_EQ(lazy->width(), 38);
    EXPECT_EQ(lazy->height(), 22);
    ASSERT_EQ(Run("lt:SetTextureColor(Color(0, 1, 0, 0.5)) lt:SetFillAmount(0.25)"), "");
    EXPECT_EQ(lazy->color(), (engine::Color{0, 1, 0, 0.5f}));
    EXPECT_FLOAT_EQ(lazy->fillAmount(), 0.25f);

    const std::string invalid = "invalid arguments to method: LazyTexture:";
    // A wrong receiver and a wrong value give the same message, so the label `l` stands in for the
    // texture in some rows and a bad value is passed in others.
    ExpectCases({
        {"E(lt.SetTexture, l, 'x')", invalid + "SetTexture"},
        {"E(lt.SetTextureColor, lt, 5)", invalid + "SetTextureColor"},
        {"E(lt.SetTextureColor, l, Color(1, 1, 1))", invalid + "SetTextureColor"},
        {"E(lt.SetFillAmount, lt, 'half')", invalid + "SetFillAmount"},
        {"E(lt.SetFillAmount, l, 1)", invalid + "SetFillAmount"},
        {"E(lt.SetGrayscale, l, true)", invalid + "SetGrayscale"},
    });
    // The values set earlier must survive, which shows that the arguments are checked before
    // anything is written.
    EXPECT_EQ(lazy->fileUri(), "ui/b");
    EXPECT_FLOAT_EQ(lazy->fillAmount(), 0.25f);
}

TEST_F(LuaToLazyTextureTest, GreyAndNormalShadersAndThePanelsAreTold) {
    Step();
    // Moved under another panel without telling anyone.
    auto* other = GameObject::Create("Other", ui)->AddComponent<toolkit::Panel>();
    lazy->transform()->SetParent(other->transform(), false);
    // This guards the setup: were the panel already updated by the move, the later check on
    // panel() would pass without SetGrayscale doing anything.
    ASSERT_NE(lazy->panel(), other);
    ASSERT_EQ(Run("lt:SetGrayscale(true)"), "");
    EXPECT_EQ(ShaderOf(lazy), "Unlit/GrayShader");
    // Changing the shader also makes the texture look up its panel again, so the stale link left
    // by the move is repaired by the greyscale call.
    EXPECT_EQ(lazy->panel(), other);
    ASSERT_EQ(Run("lt:SetGrayscale(false)"), "");
    EXPECT_EQ(ShaderOf(lazy), "Unlit/Transparent Colored");
    // Lua counts only nil and false as false, so a script passing 0 to mean "off" turns grey on.
    ASSERT_EQ(Run("lt:SetGrayscale(0)"), "");
    EXPECT_EQ(ShaderOf(lazy), "Unlit/GrayShader") << "0 is a true value";

    // The object form greys the active textures on the object and under it only.
    GameObject* group = GameObject::Create("group", panel->gameObject());
    Global("group", group);
    auto* own = group->AddComponent<LazyTexture>();
    auto* shown = GameObject::Create("shown", group)->AddComponent<LazyTexture>();
    GameObject* hiddenGo = GameObject::Create("hidden", group);
    auto* hidden = hiddenGo->AddComponent<LazyTexture>();
    // Deactivated before the call, so this texture must keep its normal shader while its active
    // sibling changes.
    hiddenGo->SetActive(false);
    ASSERT_EQ(Run("group:GO_SetUIGrayscale(true)"), "");
    EXPECT_EQ(ShaderOf(own), "Unlit/GrayShader");
    EXPECT_EQ(ShaderOf(shown), "Unlit/GrayShader");
    EXPECT_EQ(ShaderOf(hidden), "Unlit/Transparent Colored");
    ASSERT_EQ(Run("group:GO_SetUIGrayscale(false)"), "");
    EXPECT_EQ(ShaderOf(shown), "Unlit/Transparent Colored");
    EXPECT_THAT(Eval("E(group.GO_SetUIGrayscale, nil, true)"), HasSubstr("[SafeCall] : exception"));
}

TEST_F(LuaToLazyTextureTest, DockingPlacesTheObjectByItsWidgetsInItsParents) {
    // The frame's width is the W of the cases below as long as the child fits inside it.
    auto* frame = GameObject::Create("frame", panel->gameObject())->AddComponent<toolkit::Sprite>();
    frame->SetDimensions(300, 50);
    struct Dock {
        int width;
        float scale;
        float x;
    };
    // x - W / 2 + |W - w| / 2 with x = 10; a child that reaches past its parent's widgets
    // widens W.
    const Dock cases[] = {{100, 1, -40}, {400, 0.5f, -90}, {400, 1, -190}};
    // Worked through with W = 300: width 100 gives 10 - 150 + 100 = -40, and 400 at scale 0.5
    // counts as 200 and gives 10 - 150 + 50 = -90. At full scale the child is 400 wide and makes W
    // = 400, so 10 - 200 + 0 = -190.
    for (const Dock& c : cases) {
        auto* child = GameObject::Create("child", frame->gameObject())->AddComponent<toolkit::Sprite>();
        child->SetDimensions(c.width, 20);
        child->transform()->set_localScale({c.scale, c.scale, 1});
        // The old x of 5 plays no part in the result, while y and z must come through unchanged.
        child->transform()->set_localPosition({5, 6, 7});
        Global("child", child->gameObject());
        ASSERT_EQ(Run("child:GO_SetUIDocking(10)"), "");
        const engine::Vector3 p = child->transform()->localPosition();
        EXPECT_FLOAT_EQ(p.x, c.x) << c.width << " at scale " << c.scale;
        EXPECT_EQ(p.y, 6);
        EXPECT_EQ(p.z, 7);
        // The child has to be gone before the next round, because a leftover one would still count
        // among the parent's widgets and could widen W.
        engine::Object::DestroyImmediate(child->gameObject());
    }
    EXPECT_THAT(Eval("E(Engine.GameObject.GO_SetUIDocking, nil, 10)"), HasSubstr("[SafeCall] : exception"));
}

TEST_F(LuaToLazyTextureTest, DrawAlphaSetsTheClippingPanelOfTheObject) {
    Global("p", panel->gameObject());
    Global("o", lazy->gameObject());
    // The last call passes nil and must be ignored without an error, unlike the greyscale and
    // docking functions, which raise one.
    ASSERT_EQ(Run("p:GO_SetUIDrawAlpha(0.25) o:GO_SetUIDrawAlpha(0.75) Engine.GameObject.GO_SetUIDrawAlpha(nil, 1)"),
              "");
    // The 0.75 given to the child object must not climb to the panel above it, so the panel keeps
    // the value set on its own object.
    EXPECT_FLOAT_EQ(panel->alpha(), 0.25f);
    EXPECT_FLOAT_EQ(lazy->alpha(), 1) << "an object without a panel is left alone";
}

}  // namespace
}  // namespace uitest
