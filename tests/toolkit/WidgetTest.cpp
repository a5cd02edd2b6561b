/*
 * Checks widget sizing, pivots, collider fitting, depth and bounds on sprites from the fixture,
 * then the spring functions of ToolkitMath on their own. The widget tests read results straight
 * after the setters, without stepping a frame, so they hold the setters to immediate effect. The
 * spring test compares results with a closed formula in whole milliseconds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ToolkitFixture.h"
#include "toolkit/ToolkitMath.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using toolkit::Aspect;
using toolkit::Pivot;

class WidgetTest : public toolkittest::ToolkitTest {};

TEST_F(WidgetTest, SizeFollowsTheLeadingSideOfTheAspect) {
    struct Case {
        Aspect aspect;
        int w, h;
        int width, height;
    };
    // From 100 × 50 (ratio 2).
    const Case cases[] = {
        {Aspect::Free, 30, 70, 30, 70},
        {Aspect::BasedOnWidth, 200, 0, 200, 100},
        {Aspect::BasedOnHeight, 0, 30, 60, 30},
        {Aspect::Free, 0, -5, toolkit::Widget::kMinSize, toolkit::Widget::kMinSize},
    };
    for (const Case& c : cases) {
        toolkit::Sprite* s = AddSprite("s", "box", 100, 50);
        // Set while the sprite is 100 × 50, so the ratio kept is 2: a width of 200 gives a height
        // of 100, and the height passed in is ignored.
        s->set_aspect(c.aspect);
        s->SetDimensions(c.w, c.h);
        EXPECT_EQ(s->width(), c.width) << static_cast<int>(c.aspect);
        EXPECT_EQ(s->height(), c.height) << static_cast<int>(c.aspect);
    }
    toolkit::Sprite* s = AddSprite("s", "box", 100, 50);
    s->set_aspect(Aspect::BasedOnWidth);
    s->set_width(50);
    EXPECT_EQ(s->height(), 25);
    s->set_aspectRatio(1);
    EXPECT_EQ(s->height(), 50);
}

TEST_F(WidgetTest, PivotOffsetsAndCorners) {
    struct Case {
        Pivot pivot;
        Vector2 offset;
    };
    // Fractions of the width and height, measured from the bottom left corner.
    const Case cases[] = {
        {Pivot::TopLeft, {0, 1}},    {Pivot::Top, {0.5f, 1}},    {Pivot::TopRight, {1, 1}},
        {Pivot::Left, {0, 0.5f}},    {Pivot::Center, {0.5f, 0.5f}}, {Pivot::Right, {1, 0.5f}},
        {Pivot::BottomLeft, {0, 0}}, {Pivot::Bottom, {0.5f, 0}}, {Pivot::BottomRight, {1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(toolkit::PivotOffset(c.pivot), c.offset) << static_cast<int>(c.pivot);

    toolkit::Sprite* s = AddSprite("s", "box", 100, 40);
    s->set_pivot(Pivot::TopRight);
    // Corner 0 is the bottom left and corner 2 the top right, which is the pivot here and so the
    // origin.
    const auto corners = s->localCorners();
    EXPECT_EQ(corners[0], (Vector3{-100, -40, 0}));
    EXPECT_EQ(corners[2], (Vector3{0, 0, 0}));
}

TEST_F(WidgetTest, ABoxColliderFollowsTheWidgetWhenAskedTo) {
    toolkit::Sprite* s = AddSprite("s", "box", 10, 10);
    auto* box = s->gameObject()->AddComponent<engine::BoxCollider>();
    box->set_size({1, 1, 3});
    s->autoResizeBoxCollider = true;
    s->set_pivot(Pivot::BottomLeft);
    s->SetDimensions(100, 50);
    // x and y follow the widget while the collider's own depth of 3 stays. The centre is the
    // widget's, seen from its bottom left pivot.
    EXPECT_EQ(box->size(), (Vector3{100, 50, 3}));
    EXPECT_EQ(box->center(), (Vector3{50, 25, 0}));
}

TEST_F(WidgetTest, DepthsAndBoundsOfTheWidgetsBelow) {
    panel->set_depth(3);
    toolkit::Sprite* a = AddSprite("a", "box", 100, 40);
    a->set_depth(7);
    // 1000 for each panel depth plus the widget's own: 3 × 1000 + 7.
    EXPECT_EQ(a->raycastDepth(), 3007);
    toolkit::Sprite* b = AddSprite("b", "box", 20, 20, a->gameObject());
    b->transform()->set_localPosition({100, 0, 0});
    // If the disabled sprite counted, the bounds would reach 250 either way.
    AddSprite("off", "box", 500, 500, a->gameObject())->set_enabled(false);

    const engine::Bounds rel = toolkit::ToolkitMath::CalculateRelativeWidgetBounds(a->transform(), a->transform());
    EXPECT_NEAR(rel.min().x, -50, 1e-3);
    EXPECT_NEAR(rel.min().y, -20, 1e-3);
    // b is 20 wide and centred on 100, so its right edge is at 110.
    EXPECT_NEAR(rel.max().x, 110, 1e-3);
    EXPECT_NEAR(rel.max().y, 20, 1e-3);
    const engine::Bounds abs = toolkit::ToolkitMath::CalculateAbsoluteWidgetBounds(a->transform());
    EXPECT_NEAR(abs.max().x, 110 * 2.0f / 1280, 1e-6) << "world space: the root's scale";
    const engine::Bounds none = toolkit::ToolkitMath::CalculateRelativeWidgetBounds(ui->transform(), camera->transform());
    EXPECT_EQ(none.size(), Vector3{});
}

TEST(ToolkitMathTest, SpringsStepInMilliseconds) {
    using toolkit::ToolkitMath;
    struct Case {
        float strength, deltaTime;
        int steps;
    };
    // Steps are deltaTime in milliseconds, rounded, with halves going to the even number: 12.5 to
    // 12, 13.5 to 14. 5 s counts as 1 s, and strength stops at 1000.
    const Case cases[] = {{10, 0.016f, 16}, {13, 0.0125f, 12}, {200, 0.0135f, 14}, {9, 5, 1000}, {1500, 0.01f, 10}};
    for (const Case& c : cases) {
        const double d = 1 - 0.001 * std::min(c.strength, 1000.0f);
        const double expected = 1 - std::pow(d, c.steps);
        EXPECT_NEAR(ToolkitMath::SpringLerp(c.strength, c.deltaTime), expected, 1e-4) << c.strength << " " << c.deltaTime;
    }
    EXPECT_FLOAT_EQ(ToolkitMath::SpringLerp(0, 10, 1000, 0.001f), 10);
    // Two steps that each halve the distance: 10, then 5, then 2.5 left.
    EXPECT_FLOAT_EQ(ToolkitMath::SpringLerp(0, 10, 500, 0.002f), 7.5f);

    engine::Vector3 v{100, 0, 0};
    const engine::Vector3 moved = ToolkitMath::SpringDampen(v, 9, 0.016f);
    const double p = std::pow(1 - 0.009, 16);
    EXPECT_NEAR(v.x, 100 * p, 1e-3);
    // v is damped in place while the return value sums the movement, about 89.4 here as v falls to
    // about 86.5.
    EXPECT_NEAR(moved.x, 100 * (p - 1) / std::log(1 - 0.009) * 0.06, 1e-3);
    engine::Vector2 still{5, 5};
    EXPECT_NEAR(ToolkitMath::SpringDampen(still, 0, 0.01f).x, 3, 1e-5) << "no damping: 10 steps of 0.06";
    EXPECT_EQ(still, (engine::Vector2{5, 5}));
}

}  // namespace
