/*
 * Checks how photos and tacks are laid out against a container that is measured on the first
 * frame. The fixture builds each component on an inactive object, fills its fields and then
 * activates it, so it wakes with its container and markers in place. Stepping a frame or changing
 * the screen size brings on a measure, after which sizes, positions and hidden markers are read
 * back. A photo made after the measure lays itself out at once, while a tack made then waits for
 * the next one.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "toolkit/Texture.h"
#include "toolkit/ToolkitFixture.h"
#include "ui/PhotoFill.h"
#include "ui/PhotoTack.h"
#include "ui/StretchedSticker.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using quillon::PhotoFill;
using quillon::PhotoFillScaling;
using quillon::PhotoTack;
using quillon::Tacking;

// The toolkit's test UI with a container whose sticker measures on its first frame.
class PhotoLayoutTest : public toolkittest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        container = GameObject::Create("Container", ui);
        sticker = container->AddComponent<quillon::StretchedSticker>();
    }
    // One test widens the screen to 800, and the screen size is static state, so it goes back to
    // 720 × 1280 for the tests that follow.
    void TearDown() override { engine::Screen::SetSize(720, 1280); }

    GameObject* Marker(const char* name, Vector3 at) {
        GameObject* go = GameObject::Create(name, panel->gameObject());
        go->transform()->set_localPosition(at);
        return go;
    }
    // A photo of `w` × `h` between markers 301.2 units apart, both ways.
    PhotoFill* Photo(PhotoFillScaling scaling, int w, int h) {
        GameObject* go = GameObject::Create("photo", panel->gameObject());
        go->SetActive(false);
        go->AddComponent<toolkit::Texture>()->SetDimensions(w, h);
        auto* fill = go->AddComponent<PhotoFill>();
        fill->Container = container;
        fill->scalingInt = scaling;
        fill->topPosition = Marker("top", {150.6f, 150.6f, 0});
        fill->bottomPosition = Marker("bottom", {-150.6f, -150.6f, 0});
        go->SetActive(true);
        return fill;
    }
    PhotoTack* Tack(Tacking tacking, Vector3 at, Vector3 marker) {
        GameObject* go = GameObject::Create("tack", panel->gameObject());
        go->transform()->set_localPosition(at);
        go->SetActive(false);
        auto* tack = go->AddComponent<PhotoTack>();
        tack->widgetContainer = container;
        tack->tackingInt = tacking;
        tack->tackPosition = Marker("nail", marker);
        go->SetActive(true);
        return tack;
    }
    static toolkit::Widget* WidgetOf(const PhotoFill* fill) { return fill->GetComponent<toolkit::Widget>(); }

    GameObject* container = nullptr;
    quillon::StretchedSticker* sticker = nullptr;
};

TEST_F(PhotoLayoutTest, FillGrowsToTheEvenSpanOfItsMarkersOnceMeasured) {
    // Portrait grows only the height and Landscape only the width, and neither shrinks: the
    // markers' 301.2 units become the even 302, so 280 grows to 302 while 400 stays.
    struct Case {
        PhotoFillScaling scaling;
        int w, h;
        int wantW, wantH;
    } cases[] = {
        {PhotoFillScaling::Portrait, 200, 280, 200, 302},
        {PhotoFillScaling::Portrait, 200, 400, 200, 400},
        {PhotoFillScaling::Landscape, 280, 200, 302, 200},
        {PhotoFillScaling::Landscape, 400, 200, 400, 200},
        {PhotoFillScaling::None, 100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        PhotoFill* fill = Photo(c.scaling, c.w, c.h);
        // The first case is the one that can show the wait. From then on the sticker has been
        // measured, and the later cases expect their height to stay as given anyway.
        EXPECT_EQ(WidgetOf(fill)->height(), c.h) << "waits for the measure";
        Step();
        EXPECT_EQ(WidgetOf(fill)->width(), c.wantW);
        EXPECT_EQ(WidgetOf(fill)->height(), c.wantH);
        EXPECT_FALSE(fill->topPosition->activeSelf());
        EXPECT_FALSE(fill->bottomPosition->activeSelf());
        engine::Object::DestroyImmediate(fill->gameObject());
    }
    ASSERT_TRUE(sticker->GetIsStarted());
    PhotoFill* late = Photo(PhotoFillScaling::Portrait, 200, 280);
    EXPECT_EQ(WidgetOf(late)->height(), 302) << "laid out at once after the measure";

    PhotoFill* loose = Photo(PhotoFillScaling::Portrait, 200, 280);
    // DoSticker has to leave everything alone here, so the marker is shown again and the height
    // set back to 280. A layout would hide the one and bring the other to 302.
    loose->Container.reset();
    loose->topPosition->SetActive(true);
    WidgetOf(loose)->set_height(280);
    loose->DoSticker();
    EXPECT_TRUE(loose->topPosition->activeSelf()) << "nothing without a container";
    EXPECT_EQ(WidgetOf(loose)->height(), 280);
}

TEST_F(PhotoLayoutTest, TackMovesOntoItsMarkerAtEachMeasureOnly) {
    PhotoTack* nail = Tack(Tacking::Nail, {0, 0, 5}, {30, 40, 0});
    PhotoTack* vertical = Tack(Tacking::Vertical, {0, 0, 5}, {30, 40, 0});
    Step();
    // A nail takes x and y from its marker, a vertical tack only y; both keep their own z of 5.
    EXPECT_EQ(nail->transform()->localPosition(), (Vector3{30, 40, 5}));
    EXPECT_EQ(vertical->transform()->localPosition(), (Vector3{0, 40, 5}));
    EXPECT_FALSE(nail->tackPosition->activeSelf());

    PhotoTack* late = Tack(Tacking::Horizontal, {0, 0, 0}, {-20, 40, 0});
    Step();
    EXPECT_EQ(late->transform()->localPosition(), (Vector3{0, 0, 0})) << "made after the measure: waits";
    // No frame is stepped after the resize, so the measure and the move happen inside this call.
    engine::Screen::SetSize(800, 1280);
    EXPECT_EQ(late->transform()->localPosition(), (Vector3{-20, 0, 0})) << "the next measure places it";
}

}  // namespace
