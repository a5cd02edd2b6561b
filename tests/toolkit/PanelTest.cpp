/*
 * Builds panels with sprites and checks what a frame makes of them: how widgets are grouped into
 * draw calls, which render queues those get, and when geometry is filled again. Changes to depth,
 * alpha, parent or clipping are mostly made first and take effect in the next Step, so the
 * expectations follow a Step; destroying a widget at once and disabling a panel are checked
 * without one. Allocation counts guard the frames that should cost nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitFixture.h"
#include "support/AllocationCounter.h"
#include "toolkit/ToolkitDrawCall.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using toolkit::Panel;
using toolkit::ToolkitDrawCall;

class PanelTest : public toolkittest::ToolkitTest {
protected:
    // A second atlas with its own material and texture.
    toolkit::ToolkitAtlas* OtherAtlas() {
        // A different material is what keeps these sprites out of the fixture atlas's draw calls.
        // The sprite is called "box" here too, so a widget made by AddSprite can change atlas and
        // keep its sprite name.
        auto* tex = toolkittest::MakeTexture("other", 64, 64);
        auto* mat = engine::Object::Create<engine::Material>("other", "Unlit/Transparent Colored");
        mat->set_mainTexture(tex);
        auto* a = GameObject::Create("Other")->AddComponent<toolkit::ToolkitAtlas>();
        a->set_material(mat);
        a->AddSprite({"box", 0, 0, 30, 30});
        return a;
    }
    std::vector<int> Queues(const Panel* p) {
        std::vector<int> q;
        for (const ToolkitDrawCall* dc : p->drawCalls()) q.push_back(dc->renderQueue());
        return q;
    }
};

// Counts its fills.
class CountingSprite : public toolkit::Sprite {
public:
    void OnFill(toolkit::GrowList<Vector3>& v, toolkit::GrowList<Vector2>& u,
                toolkit::GrowList<engine::Color>& c) override {
        // Counts before passing on to the base class, so each request for geometry shows up. That
        // tells a real refill from a draw call that only copies the existing geometry again.
        ++fills;
        Sprite::OnFill(v, u, c);
    }
    int fills = 0;
};

TEST_F(PanelTest, ConstrainOffsetBringsABoxInsideTheClipArea) {
    struct Case {
        const char* name;
        toolkit::Clipping clipping;
        bool padding;
        Vector2 min, max;
        Vector3 offset;
    };
    // The clip area is -50 to 50 on both axes, and the offset is the shift that brings the box
    // back inside: a left edge at -60 needs +10. A box wider than the area widens it by the whole
    // excess at each end: 200 against 100 gives -150 to 150, so a right edge at 200 moves by -50.
    // With padded soft clipping the area is -46 to 46, so an edge at 50 moves by -4.
    const Case cases[] = {
        {"inside", toolkit::Clipping::None, true, {-10, -10}, {10, 10}, {0, 0, 0}},
        {"out on the left", toolkit::Clipping::None, true, {-60, 0}, {-20, 10}, {10, 0, 0}},
        {"out on the right", toolkit::Clipping::None, true, {20, 0}, {70, 10}, {-20, 0, 0}},
        {"out at the bottom", toolkit::Clipping::None, true, {0, -75}, {10, -45}, {0, 25, 0}},
        {"out at the top", toolkit::Clipping::None, true, {0, 45}, {10, 52}, {0, -2, 0}},
        {"wider than the clip: the area grows at both ends", toolkit::Clipping::None, true, {-80, 0}, {80, 10}, {0, 0, 0}},
        {"wider and far out", toolkit::Clipping::None, true, {0, 0}, {200, 10}, {-50, 0, 0}},
        {"softness shrinks the area by 4 a side", toolkit::Clipping::SoftClip, true, {-50, -50}, {50, 50}, {0, 0, 0}},
        {"soft edge without padding", toolkit::Clipping::SoftClip, false, {40, 40}, {50, 50}, {0, 0, 0}},
        {"soft edge with padding", toolkit::Clipping::SoftClip, true, {40, 40}, {50, 50}, {-4, -4, 0}},
        {"padding only counts when soft-clipping", toolkit::Clipping::ConstrainButDontClip, true, {40, 40}, {50, 50},
         {0, 0, 0}},
    };
    panel->set_baseClipRegion({0, 0, 100, 100});
    panel->set_clipSoftness({4, 4});
    for (const Case& c : cases) {
        panel->set_clipping(c.clipping);
        panel->softBorderPadding = c.padding;
        EXPECT_EQ(panel->CalculateConstrainOffset(c.min, c.max), c.offset) << c.name;
    }
    panel->set_clipping(toolkit::Clipping::None);
    // The area is now -40 to 60 across, so a box starting at -50 has to move by +10.
    panel->set_clipOffset({10, 0});
    EXPECT_EQ(panel->finalClipRegion(), (engine::Vector4{10, 0, 100, 100}));
    EXPECT_EQ(panel->CalculateConstrainOffset({-50, 0}, {-30, 10}), (Vector3{10, 0, 0})) << "the offset moves the area";
}

TEST_F(PanelTest, NeighboursThatShareMaterialShareADrawCallInDepthOrder) {
    toolkit::ToolkitAtlas* other = OtherAtlas();
    toolkit::Sprite* a = AddSprite("a", "box", 10, 10);
    toolkit::Sprite* b = AddSprite("b", "box", 10, 10);
    b->set_atlas(other);
    toolkit::Sprite* c = AddSprite("c", "box", 10, 10);
    toolkit::Sprite* d = AddSprite("d", "box", 10, 10);  // depth 0 like a: after it, as made
    // By depth the order is a, d, b, c. A draw call takes only neighbours with the same material,
    // so b splits the list into three, although c shares its material with a and d.
    a->set_depth(0);
    b->set_depth(1);
    c->set_depth(2);
    c->transform()->set_localPosition({100, 0, 0});
    Step();
    ASSERT_EQ(panel->drawCalls().size(), 3u);
    EXPECT_EQ(panel->drawCalls()[0]->widgets(), (std::vector<toolkit::Widget*>{a, d}));
    EXPECT_EQ(panel->drawCalls()[1]->widgets(), (std::vector<toolkit::Widget*>{b}));
    EXPECT_EQ(panel->drawCalls()[2]->widgets(), (std::vector<toolkit::Widget*>{c}));
    EXPECT_EQ(a->drawCall(), panel->drawCalls()[0]);
    // The sprite is 10 wide and centred on x 100, so its first corner is at 100 - 5 = 95 in panel
    // space.
    const Vector3 corner = panel->drawCalls()[2]->verts()[0];  // draw calls hold panel-space copies
    EXPECT_NEAR(corner.x, 95, 1e-3);
    EXPECT_NEAR(corner.y, -5, 1e-3);
    EXPECT_TRUE(ToolkitDrawCall::CheckActiveTexture(texture));

    // With b moved behind c in the order, a, d and c become neighbours and merge: three sprites of
    // 4 vertices make 12.
    b->set_depth(5);
    Step();
    ASSERT_EQ(panel->drawCalls().size(), 2u);
    EXPECT_EQ(panel->drawCalls()[0]->widgets(), (std::vector<toolkit::Widget*>{a, d, c}));
    EXPECT_EQ(panel->drawCalls()[0]->verts().size, 12);
    EXPECT_EQ(panel->drawCalls()[1]->depthStart(), 5);

    // Disabling drops the panel's draw calls at once, without a Step: the texture is no longer in
    // use and the widget has let go of its draw call.
    panel->set_enabled(false);
    EXPECT_FALSE(ToolkitDrawCall::CheckActiveTexture(texture));
    EXPECT_EQ(a->drawCall(), nullptr);
}

TEST_F(PanelTest, RenderQueuesCountUpInPanelDepthOrder) {
    toolkit::ToolkitAtlas* other = OtherAtlas();
    auto* second = GameObject::Create("Second", ui)->AddComponent<Panel>();
    second->set_depth(2);
    // Each panel gets one sprite from each atlas, hence two draw calls, so the tests can see the
    // numbering run on from one panel into the next.
    AddSprite("a1", "box", 10, 10);
    AddSprite("a2", "box", 10, 10)->set_atlas(other);
    AddSprite("b1", "box", 10, 10, second->gameObject());
    AddSprite("b2", "box", 10, 10, second->gameObject())->set_atlas(other);
    Step();
    EXPECT_EQ(Queues(panel), (std::vector<int>{3000, 3001}));
    EXPECT_EQ(Queues(second), (std::vector<int>{3002, 3003}));
    EXPECT_EQ(panel->drawCalls()[0]->dynamicMaterial()->renderQueue(), 3000);

    second->set_depth(-1);
    Step();
    EXPECT_EQ(Queues(second), (std::vector<int>{3000, 3001})) << "a change of depth sorts the panels again";
    EXPECT_EQ(Queues(panel), (std::vector<int>{3002, 3003}));
    EXPECT_EQ(Panel::list().front(), second);
    EXPECT_EQ(ToolkitDrawCall::activeList().front(), second->drawCalls()[0]) << "rendered in queue order";

    // StartAt counts up from the given queue, one per draw call; Explicit gives that same queue to
    // each of the panel's draw calls.
    panel->set_renderQueue(toolkit::RenderQueue::StartAt);
    panel->set_startingRenderQueue(4000);
    Step();
    EXPECT_EQ(Queues(panel), (std::vector<int>{4000, 4001}));
    panel->set_renderQueue(toolkit::RenderQueue::Explicit);
    Step();
    EXPECT_EQ(Queues(panel), (std::vector<int>{4000, 4000}));
}

TEST_F(PanelTest, AnUnchangedFrameFillsNothingAndAllocatesNothing) {
    std::vector<CountingSprite*> sprites;
    for (int i = 0; i < 20; ++i) {
        auto* s = GameObject::Create("s", panel->gameObject())->AddComponent<CountingSprite>();
        s->set_atlas(atlas);
        // Both names come from the same atlas, so the sprites share a material while their
        // geometry differs.
        s->set_spriteName(i % 2 ? "box" : "frame");
        s->set_type(toolkit::SpriteType::Sliced);
        sprites.push_back(s);
    }
    // The first frame fills the sprites and the second has nothing to do, so a count of 1 already
    // shows that there was no needless refill.
    Step(2);
    EXPECT_EQ(sprites[0]->fills, 1);
    {
        testsupport::AllocationCounter counter;
        Step(5);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(sprites[0]->fills, 1);

    // A move changes the draw call's copy, not the widget's own geometry.
    sprites[0]->transform()->set_localPosition({10, 0, 0});
    Step();
    EXPECT_EQ(sprites[0]->fills, 1);
    // The widget keeps its vertices in its own space, so the draw call's copy is shifted by the 10
    // units of the move. Being first in the draw call, sprite 0 owns vertex 0.
    EXPECT_NEAR(sprites[0]->drawCall()->verts()[0].x, sprites[0]->geometry.verts[0].x + 10, 1e-3);

    // Changed widgets refill, warm, without allocating.
    for (auto* s : sprites) s->SetDimensions(60, 40);
    Step();
    // A second, different size marks the sprites as changed again. The round before has already
    // grown the buffers, so this one must manage without allocating; fills then stand at 3, the
    // first one plus two resizes.
    for (auto* s : sprites) s->SetDimensions(80, 50);
    testsupport::AllocationCounter counter;
    Step();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(sprites[5]->fills, 3);
}

TEST_F(PanelTest, AWidgetWhosePanelWentFindsTheNextOne) {
    auto* inner = GameObject::Create("Inner", panel->gameObject())->AddComponent<Panel>();
    toolkit::Sprite* s = AddSprite("s", "box", 10, 10, inner->gameObject());
    Step();
    ASSERT_EQ(s->panel(), inner);
    ASSERT_NE(s->drawCall(), nullptr);
    // Only the panel component is destroyed. Its object stays, so the sprite lives on and its
    // parents still lead up to the outer panel.
    engine::Object::Destroy(inner);  // at the end of the frame
    Step();
    EXPECT_EQ(s->panel(), nullptr);
    EXPECT_EQ(s->drawCall(), nullptr) << "its draw call went with the panel";
    Step();
    EXPECT_EQ(s->panel(), panel) << "found at the next panel update";
    ASSERT_NE(s->drawCall(), nullptr);
    EXPECT_EQ(s->drawCall()->panel(), panel);
    EXPECT_EQ(panel->drawCalls().size(), 1u);

    // Moved under another panel's object: found again when told.
    auto* other = GameObject::Create("Other", ui)->AddComponent<Panel>();
    s->transform()->SetParent(other->transform());
    // Changing the transform's parent is not enough by itself: the widget keeps its panel until it
    // is told to look again, either through its object as here or directly with ParentHasChanged.
    toolkit::Widget::MarkParentAsChanged(s->gameObject());
    Step();
    EXPECT_EQ(s->panel(), other);
    EXPECT_TRUE(panel->drawCalls().empty());

    // No panel at all: waits, drawing nothing, until one comes.
    s->transform()->SetParent(nullptr);
    s->ParentHasChanged();
    Step();
    EXPECT_EQ(s->panel(), nullptr);
    EXPECT_EQ(s->drawCall(), nullptr);
    // The search for a panel starts at the widget's own object, so a panel added right there is
    // found.
    s->gameObject()->AddComponent<Panel>();
    Step();
    EXPECT_NE(s->drawCall(), nullptr);
}

TEST_F(PanelTest, AWidgetDestroyedAtOnceLeavesItsDrawCall) {
    toolkit::Sprite* a = AddSprite("a", "box", 10, 10);
    toolkit::Sprite* b = AddSprite("b", "box", 10, 10);
    Step();
    ToolkitDrawCall* dc = a->drawCall();
    ASSERT_EQ(dc->widgets().size(), 2u);
    engine::Object::DestroyImmediate(a->gameObject());
    // The widget list is corrected at once, before any frame runs, so the draw call does not keep
    // a pointer to a destroyed widget. The vertices follow in the next Step, leaving the 4 of b.
    EXPECT_EQ(dc->widgets(), (std::vector<toolkit::Widget*>{b}));
    Step();
    ASSERT_EQ(panel->drawCalls().size(), 1u);
    EXPECT_EQ(panel->drawCalls()[0]->verts().size, 4);
}

TEST_F(PanelTest, AlphaCascadesToWidgetsAndHidesThemAtZero) {
    auto* inner = GameObject::Create("Inner", panel->gameObject())->AddComponent<Panel>();
    toolkit::Sprite* s = AddSprite("s", "box", 10, 10, inner->gameObject());
    s->set_alpha(0.5f);
    panel->set_alpha(0.5f);
    Step();
    // The outer panel's 0.5, the inner panel's untouched 1 and the sprite's 0.5 multiply to 0.25,
    // and the vertex colours carry that product.
    EXPECT_FLOAT_EQ(s->finalAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(s->geometry.cols[0].a, 0.25f);
    inner->set_alpha(0);
    Step();
    // At zero alpha the geometry is emptied instead of being drawn transparent, so no draw call is
    // needed.
    EXPECT_EQ(s->geometry.verts.size, 0);
    EXPECT_EQ(s->drawCall(), nullptr);
}

TEST_F(PanelTest, CamerasRenderTheDrawCallsOnTheirLayersAndRunTheirCallbacks) {
    toolkit::Sprite* s = AddSprite("s", "box", 10, 10);
    engine::Material* seen = nullptr;
    s->set_onRender([&](engine::Material* m) { seen = m; });
    AddSprite("t", "box", 10, 10);  // same material, but the callback keeps a draw call of its own
    Step();
    ASSERT_EQ(panel->drawCalls().size(), 2u);
    ToolkitDrawCall* dc = s->drawCall();
    // One Step renders the camera once, so the callback has run once and the material it saw can
    // be checked.
    EXPECT_EQ(dc->renderCount(), 1);
    EXPECT_EQ(seen, dc->dynamicMaterial());
    EXPECT_NE(seen, material) << "a draw call renders with its own copy";
    EXPECT_EQ(seen->mainTexture(), texture);

    engineCamera->set_cullingMask(1 << 3);
    Step();
    EXPECT_EQ(dc->renderCount(), 1) << "the camera does not see the panel's layer";
    engineCamera->Render();
    EXPECT_EQ(dc->renderCount(), 1);
    panel->gameObject()->set_layer(3);
    // No Step comes between the change of layer and this render, so the draw call must follow the
    // panel object's new layer straight away.
    engineCamera->Render();
    EXPECT_EQ(dc->renderCount(), 2) << "a render on demand";
}

}  // namespace
