/*
 * Checks that a StretchedSticker measures its area in UI units, and that the stickers attached to
 * it size or place themselves from that measure. A test puts dependants under the UI with Make,
 * which points them at the container, then steps a frame so that the first measure reaches them.
 * Later measures come from a new screen size or a direct call to DoStretched, with no frame in
 * between.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ScrollFixture.h"
#include "ui/ConstraintSticker.h"
#include "ui/DelegateSticker.h"
#include "ui/ResizeBoxSticker.h"
#include "ui/StretchedSticker.h"
#include "ui/VexSVSettings.h"

namespace scrolltest {
namespace {

using quillon::ConstraintSticker;
using quillon::DelegateSticker;
using quillon::StretchedSticker;
using quillon::UICallback;
using Journal = std::vector<std::string>;

class StickerTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        container = GameObject::Create("Container", ui);
        sticker = container->AddComponent<StretchedSticker>();
    }
    void TearDown() override {
        // The screen size is static and outlives the fixture's objects, so a test that changed it
        // would otherwise hand its size to the next one.
        engine::Screen::SetSize(720, 1280);
        ScrollTest::TearDown();
    }

    // `T` on a new object under the UI, its fields set by `set` before it wakes.
    template <class T, class Set>
    T* Make(const char* name, Set set, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent ? parent : ui);
        // Components added to an inactive object do not wake yet, so T has its container and the
        // fields from `set` in place when it does.
        go->SetActive(false);
        auto* c = go->AddComponent<T>();
        c->widgetContainer = container;
        set(*c);
        go->SetActive(true);
        return c;
    }
    DelegateSticker* Delegate(DelegateSticker::Side side, engine::Vector2 padding = {}) {
        return Make<DelegateSticker>("delegate", [&](DelegateSticker& d) {
            d.side = side;
            d.borderPadding = padding;
        });
    }
    static Vector3 At(const engine::Component* c) { return c->transform()->localPosition(); }

    GameObject* container = nullptr;
    StretchedSticker* sticker = nullptr;
};

TEST_F(StickerTest, MeasuresOnItsFirstFrameThenOnResizesRunningWhatIsLeft) {
    EXPECT_FALSE(sticker->GetIsStarted());
    EXPECT_EQ(sticker->rawWidth(), 2);
    EXPECT_EQ(sticker->rawHeight(), 2);
    // The bool makes an entry one-shot: `call` runs for the first measure only, `other` for both.
    // If the repeated add made a second entry, the journal would show `call` twice.
    sticker->AddOnStretched(UICallback<>::Bind<&Probe::OnCall>(probe), true);
    sticker->AddOnStretched(UICallback<>::Bind<&Probe::OnCall>(probe), true);  // already there
    sticker->AddOnAfterStretched(UICallback<>::Bind<&Probe::OnOther>(probe), false);
    Step();
    EXPECT_TRUE(sticker->GetIsStarted());
    EXPECT_EQ(sticker->rawWidth(), 720);
    EXPECT_EQ(sticker->rawHeight(), 1280);
    EXPECT_EQ(probe->journal, (Journal{"call", "other"}));
    EXPECT_FALSE(sticker->enabled()) << "off after the measure";

    // SetSize reaches the sticker at once, although it switched itself off after the first
    // measure, so no Step is needed here.
    engine::Screen::SetSize(800, 1280);
    EXPECT_EQ(sticker->rawWidth(), 800);
    EXPECT_EQ(probe->journal, (Journal{"call", "other", "other"})) << "the one-shot entry ran once";

    sticker->runOnlyOnce = false;
    engine::Screen::SetSize(720, 1280);
    EXPECT_EQ(sticker->rawWidth(), 800) << "without runOnlyOnce a sticker measures once";
}

TEST_F(StickerTest, TheMeasureIsInUiUnitsLessThePadding) {
    engine::Screen::SetSize(360, 640);  // the root keeps 1280 units: two a pixel
    // 360 pixels at two units each are 720 units; less 10.5 that is 709.5, and the fraction is
    // dropped to give 709. The height is 640 * 2 - 20 = 1260.
    sticker->borderPadding = {10.5f, 20};
    Step();
    EXPECT_EQ(sticker->pixelSize(), 2);
    EXPECT_EQ(sticker->rawWidth(), 709);
    EXPECT_EQ(sticker->rawHeight(), 1260);
}

// Content numbers far outside the screen stay within int range instead of overflowing
// the conversion (which the sanitizer build aborts on).
TEST_F(StickerTest, PaddingsOutOfRangeMeasureWithinIntRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The limit is a billion either way: 720 - 1e10 stops at -1000000000 and 720 + 1e10 at
    // 1000000000. Infinities stop at the same ends and NaN gives 0. Each axis is handled alone, so
    // the height beside NaN is still 1280.
    struct Case {
        engine::Vector2 padding;
        int width, height;
    } cases[] = {
        {{1e10f, 0}, -1000000000, 1280},
        {{-1e10f, 1e30f}, 1000000000, -1000000000},
        {{inf, -inf}, -1000000000, 1000000000},
        {{nan, 0}, 0, 1280},
    };
    for (const Case& c : cases) {
        sticker->borderPadding = c.padding;
        sticker->DoStretched();
        EXPECT_EQ(sticker->rawWidth(), c.width) << c.padding.x;
        EXPECT_EQ(sticker->rawHeight(), c.height) << c.padding.y;
    }
}

TEST_F(StickerTest, AResizeBoxFillsTheAreaWithItsWidgetAndCollider) {
    toolkit::Sprite* sprite = nullptr;
    auto* box = Make<quillon::ResizeBoxSticker>("box", [&](quillon::ResizeBoxSticker& r) {
        r.autoResizeBoxCollider = true;
        // The centre's z of 3 is there to show that a resize recomputes x and y only.
        r.gameObject()->AddComponent<engine::BoxCollider>()->set_center({0, 0, 3});
        sprite = r.gameObject()->AddComponent<toolkit::Sprite>();
        sprite->set_pivot(toolkit::Pivot::TopLeft);
        sprite->autoResizeBoxCollider = true;
    });
    GameObject* go = box->gameObject();
    Step();
    EXPECT_EQ(sprite->width(), 728);
    EXPECT_EQ(sprite->height(), 1288);
    EXPECT_FALSE(sprite->autoResizeBoxCollider) << "the sticker owns the collider's size now";
    auto* collider = go->GetComponent<engine::BoxCollider>();
    EXPECT_EQ(collider->size(), (Vector3{728, 1288, 0}));
    // With a top left pivot the widget extends right and down from its origin, so the centre is
    // half the size with y negative: 728 / 2 = 364 and -1288 / 2 = -644.
    EXPECT_EQ(collider->center(), (Vector3{364, -644, 3}));
}

TEST_F(StickerTest, DelegatesGoToTheirSideOnceEvenWhenMadeAfterTheMeasure) {
    DelegateSticker* center = Delegate(DelegateSticker::Side::Center);
    DelegateSticker* corner = Delegate(DelegateSticker::Side::TopRight);
    // Rounding to even sends 1.5 to 2. The x is half a unit off -360, and both -359.5 and -360.5
    // round to -360.
    DelegateSticker* left = Delegate(DelegateSticker::Side::Left, {0.5f, 1.5f});
    Step();
    EXPECT_EQ(At(center), Vector3{});
    EXPECT_EQ(At(corner), (Vector3{360, 640, 0}));
    EXPECT_EQ(At(left), (Vector3{-360, 2, 0})) << "halves go to the even whole unit";

    // The container has already measured, so this one is placed while Make activates it.
    DelegateSticker* late = Delegate(DelegateSticker::Side::Top);
    EXPECT_EQ(At(late), (Vector3{0, 640, 0})) << "placed at once";
    // 1280 units over 1000 pixels is 1.28 a pixel, and 800 * 1.28 = 1024.
    engine::Screen::SetSize(800, 1000);
    EXPECT_EQ(sticker->rawWidth(), 1024) << "measured again";
    EXPECT_EQ(At(late), (Vector3{0, 640, 0})) << "but not moved again";
    EXPECT_EQ(At(corner), (Vector3{360, 640, 0})) << "its subscription was one-shot";
}

TEST_F(StickerTest, AConstraintSizesTheScrollViewBetweenItsMarkers) {
    struct Case {
        ConstraintSticker::Constraint constraint;
        engine::Vector4 clip;
        Vector3 bar, tabs;
        int barWidth, barHeight;
        Vector3 drag;
    };
    using C = ConstraintSticker::Constraint;
    // The markers are 720 apart across and 200 down, which gives the clip size. None keeps the
    // starting clip, bar, tabs and drag box; Map changes the clip and the drag box. The horizontal
    // kinds stretch the bar to 720 wide, the vertical ones to 200 high, and the drag box gets 20
    // extra on the other axis.
    const Case cases[] = {
        {C::None, {0, 0, 400, 400}, {9, 9, 0}, {9, 9, 0}, 10, 10, {1, 1, 0}},
        {C::Horizontal, {0, 0, 720, 200}, {-105, 0, 0}, {-255, 0, 0}, 720, 2, {720, 220, 0}},
        {C::HorizontalCenter, {0, 0, 720, 200}, {-105, 0, 0}, {0, 0, 0}, 720, 2, {720, 220, 0}},
        {C::Vertical, {0, 0, 720, 200}, {0, 107, 0}, {0, -5, 0}, 2, 200, {740, 200, 0}},
        {C::VerticalBottom, {0, 0, 720, 200}, {0, 107, 0}, {0, 5, 0}, 2, 200, {740, 200, 0}},
        {C::VerticalCenter, {0, 0, 720, 200}, {0, 107, 0}, {0, 0, 0}, 2, 200, {740, 200, 0}},
        {C::Map, {0, 0, 720, 200}, {9, 9, 0}, {9, 9, 0}, 10, 10, {720, 220, 0}},
    };
    for (const Case& c : cases) {
        // The fixture's panel carries the previous case's clip over, so it is reset. The container
        // is new as well, because a constraint on one that has already measured could act before
        // the Step.
        scrollPanel->set_baseClipRegion({0, 0, 400, 400});
        container = GameObject::Create("Container", ui);
        container->AddComponent<StretchedSticker>();
        GameObject* tabs = GameObject::Create("tabs", scrollGo);
        tabs->transform()->set_localPosition({9, 9, 0});
        toolkit::Sprite* bar = AddSprite("bar", "box", 10, 10);
        bar->transform()->set_localPosition({9, 9, 0});
        auto* drag = GameObject::Create("drag", scrollGo)->AddComponent<engine::BoxCollider>();
        drag->set_size({1, 1, 0});
        GameObject* top = GameObject::Create("topSticker", ui);
        GameObject* markers[2] = {};
        auto* cs = Make<ConstraintSticker>("constraint", [&](ConstraintSticker& k) {
            auto* settings = k.gameObject()->AddComponent<quillon::VexSVSettings>();
            settings->TopSticker = top->transform();
            settings->TabBarIn = bar;
            settings->tabGo = tabs->transform();
            settings->dragInst = drag;
            markers[0] = GameObject::Create("top", k.gameObject());
            // Midway between (360, 150) and (-360, -50) is (0, 50), where `top` is expected after
            // the measure.
            markers[0]->transform()->set_localPosition({360, 150, 0});
            markers[1] = GameObject::Create("bottom", k.gameObject());
            markers[1]->transform()->set_localPosition({-360, -50, 0});
            k.kTopPosition = markers[0];
            k.kBottomPosition = markers[1];
            k.kConstraint = c.constraint;
        });
        EXPECT_TRUE(markers[0]->activeSelf()) << "nothing before the measure";
        Step();
        const int kind = static_cast<int>(c.constraint);
        EXPECT_FALSE(markers[0]->activeSelf()) << kind;
        EXPECT_FALSE(markers[1]->activeSelf()) << kind;
        EXPECT_EQ(top->transform()->localPosition(), (Vector3{0, 50, 0})) << kind;
        EXPECT_EQ(scrollPanel->baseClipRegion(), c.clip) << kind;
        EXPECT_EQ(At(bar), c.bar) << kind;
        EXPECT_EQ(bar->width(), c.barWidth) << kind;
        EXPECT_EQ(bar->height(), c.barHeight) << kind;
        EXPECT_EQ(tabs->transform()->localPosition(), c.tabs) << kind;
        EXPECT_EQ(drag->size(), c.drag) << kind;
        // Removed at once, so nothing of this case is left when the next one measures. The markers
        // go with the constraint's object, their parent.
        for (GameObject* go : {container, tabs, bar->gameObject(), drag->gameObject(), top, cs->gameObject()}) {
            engine::Object::DestroyImmediate(go);
        }
    }
}

TEST_F(StickerTest, AConstraintBetweenFarMarkersSizesWithinIntRange) {
    GameObject* tabs = GameObject::Create("tabs", scrollGo);
    toolkit::Sprite* bar = AddSprite("bar", "box", 10, 10);
    GameObject* markers[2] = {};
    Make<ConstraintSticker>("constraint", [&](ConstraintSticker& k) {
        auto* settings = k.gameObject()->AddComponent<quillon::VexSVSettings>();
        settings->TabBarIn = bar;
        settings->tabGo = tabs->transform();
        markers[0] = GameObject::Create("top", k.gameObject());
        // The markers are 2e10 apart across, beyond int, so the width stops at 1000000000 for both
        // clip and bar, while the 200 between them in y is measured as usual.
        markers[0]->transform()->set_localPosition({1e10f, 150, 0});
        markers[1] = GameObject::Create("bottom", k.gameObject());
        markers[1]->transform()->set_localPosition({-1e10f, -50, 0});
        k.kTopPosition = markers[0];
        k.kBottomPosition = markers[1];
        k.kConstraint = ConstraintSticker::Constraint::Horizontal;
    });
    Step();
    EXPECT_FALSE(markers[0]->activeSelf());
    EXPECT_EQ(scrollPanel->baseClipRegion(), (engine::Vector4{0, 0, 1e9f, 200}));
    EXPECT_EQ(bar->width(), 1000000000);
}

}  // namespace
}  // namespace scrolltest
