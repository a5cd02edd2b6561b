/*
 * Tests the script class of a texture widget: changing its sprite, size and flip, and finding the
 * component by type name. Calls are made from script and the results are mostly read from the C++
 * widgets. Some wrong arguments raise an error while others are passed over in silence, and the
 * tests pin which is which.
 */
#include <gtest/gtest.h>

#include <string>

#include "WidgetScriptFixture.h"
#include "script/library/LuaToTexture.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "toolkit/ToolkitAtlas.h"
#include "ui/LazyTexture.h"

namespace uitest {
namespace {

using engine::GameObject;
using quillon::LuaToTexture;
using toolkit::Flip;

// A 100 × 100 sprite `s` (object `o`) of an atlas with the 30 × 30 sprite "box", a lazy
// texture `lt`, a label `l` and an object `bare` without widgets.
class LuaToTextureTest : public WidgetScriptTest {
protected:
    void SetUp() override {
        WidgetScriptTest::SetUp();
        atlas = GameObject::Create("Atlas")->AddComponent<toolkit::ToolkitAtlas>();
        atlas->AddSprite({"box", 0, 0, 30, 30});
        sprite = Add<toolkit::Sprite>("s");
        sprite->set_atlas(atlas);
        // Size and aspect both differ from what a resize to "box" gives, 30 × 30 and Free, so the
        // tests can see whether one took place.
        sprite->SetDimensions(100, 100);
        sprite->set_aspect(toolkit::Aspect::BasedOnWidth);
        Global("o", sprite->gameObject());
        lazy = Add<quillon::LazyTexture>("lt");
        Add<toolkit::Label>("l");
        Global("bare", GameObject::Create("bare"));
    }
    toolkit::ToolkitAtlas* atlas = nullptr;
    toolkit::Sprite* sprite = nullptr;
    quillon::LazyTexture* lazy = nullptr;
};

TEST_F(LuaToTextureTest, ClassHoldsItsRowsInOrderAndItsTypeIsFoundByName) {
    ExpectRows("TextureGraphic", LuaToTexture::Rows(),
               {"GetClassType", "SetTexture", "SetVisible", "SetPosition", "GetPosition", "SetDrawFlip",
                "SetBaseOnWidth", "SetBaseOnHeight", "Enable", "Disable", "GO_index"});
    // The result of GetClassType and the plain type name find the same component. An index written
    // through the widget is read back from its game object.
    ExpectCases({
        {"o:GO_GetComponent(s:GetClassType()) == s", "true"},
        {"o:GO_GetComponent('Toolkit.Sprite') == s", "true"},
        {"(function() s.GO_index = 3 return o.GO_index end)()", "3"},
    });
}

TEST_F(LuaToTextureTest, SetTextureResizesOnlyForABooleanTrue) {
    // In Lua a number counts as true, so passing 1 shows that the row asks for the boolean type,
    // not for truth. The sprite name changes all the same.
    ASSERT_EQ(Run("s:SetTexture('box', 1)"), "");
    EXPECT_EQ(sprite->spriteName(), "box");
    EXPECT_EQ(sprite->width(), 100) << "1 is no boolean";
    EXPECT_EQ(sprite->aspect(), toolkit::Aspect::BasedOnWidth);
    ASSERT_EQ(Run("s:SetTexture('box', true)"), "");
    EXPECT_EQ(sprite->aspect(), toolkit::Aspect::Free);
    EXPECT_EQ(sprite->width(), 30);
    EXPECT_EQ(sprite->height(), 30);
    // The lazy texture is refused here, although SetDrawFlip accepts it below.
    ExpectCases({
        {"E(s.SetTexture, l, 'box')", "invalid arguments to method TextureGraphic:SetTexture"},
        {"E(s.SetTexture, lt, 'box')", "invalid arguments to method TextureGraphic:SetTexture"},
    });
}

TEST_F(LuaToTextureTest, FlipIsClampedAndNeedsABasicSprite) {
    struct FlipCase {
        const char* run;
        // Both widgets are checked after each call, so a call on one can't change the other
        // unnoticed.
        Flip sprite;
        Flip lazy;
    };
    // The cases run in order on the same two widgets, so a row gives the flips left by the calls
    // so far. The number is cut to a whole one and held to 0..3: 7 gives 3 (Both), -2 gives 0, 1.9
    // gives 1 and '2' gives 2. The last three rows have no basic sprite to act on and leave both
    // flips as they were.
    const FlipCase cases[] = {
        {"s:SetDrawFlip(7)", Flip::Both, Flip::Nothing},
        {"s:SetDrawFlip(-2)", Flip::Nothing, Flip::Nothing},
        {"s:SetDrawFlip(1.9)", Flip::Horizontally, Flip::Nothing},
        {"TextureGraphic.SetDrawFlip(o, '2')", Flip::Vertically, Flip::Nothing},
        {"TextureGraphic.SetDrawFlip(lt, 3)", Flip::Vertically, Flip::Both},
        {"TextureGraphic.SetDrawFlip(bare, 1)", Flip::Vertically, Flip::Both},
        {"TextureGraphic.SetDrawFlip(l, 1)", Flip::Vertically, Flip::Both},
        {"TextureGraphic.SetDrawFlip(nil, 1)", Flip::Vertically, Flip::Both},
    };
    for (const FlipCase& c : cases) {
        ASSERT_EQ(Run(c.run), "") << c.run;
        EXPECT_EQ(sprite->flip(), c.sprite) << c.run;
        EXPECT_EQ(lazy->flip(), c.lazy) << c.run;
    }
}

}  // namespace
}  // namespace uitest
