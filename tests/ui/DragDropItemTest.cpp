// Drag and drop driven by fingers and mouse buttons through the toolkit's camera: the
// item moves under the drag-drop root and follows the finger, lands on a surface or goes
// home, stays where told, takes a new station on a free drop, is released when disabled
// or when the application loses focus, and owns its script functions.
#include "ui/DragDropItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "bridge/ScriptState.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "toolkit/Sprite.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector2;
using engine::Vector3;
using quillon::DragDropItem;
using quillon::DragDropRoot;

// Positions go through the camera and back: equal to a thousandth of a unit.
testing::AssertionResult Near(const Vector3& a, const Vector3& b) {
    // A NaN coordinate makes its comparison false, so it counts as different.
    if (std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// The scene has the item at (-100, 0) under Home, a drop surface at (200, 0) on the same panel,
// and a drag root directly under the UI root. Drops at other places, such as (0, 300), land on
// nothing. The events list records the two callbacks in order.
class DragDropItemTest : public uitest::WidgetTest {
protected:
    void SetUp() override {
        // Goes first, since the objects below hang under the UI root and panel that the base class
        // provides.
        WidgetTest::SetUp();
        dragRoot = GameObject::Create("DragRoot", ui)->AddComponent<DragDropRoot>();
        home = GameObject::Create("Home", panel->gameObject());
        item = Box("Item", home, {-100, 0, 0})->AddComponent<DragDropItem>();
        item->smoothDragStart = false;  // the item's centre sits under the finger
        surface = Box("Surface", panel->gameObject(), {200, 0, 0});
        surface->AddComponent<quillon::DragDropSurface>();
        item->onDragDropStart = [this](GameObject* go) { events.push_back("start " + go->name()); };
        // Reads the name of the surface, so it relies on being called with one; a drop over
        // nothing must not get here.
        item->onDragDropRelease = [this](GameObject* go, GameObject* on) {
            events.push_back("release " + go->name() + " on " + on->name());
        };
    }
    // A 100 × 100 widget with a collider of its size.
    static GameObject* Box(const char* name, GameObject* parent, Vector3 at) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->set_localPosition(at);
        go->AddComponent<toolkit::Sprite>()->SetDimensions(100, 100);
        // The collider is what a finger or the mouse hits, so without it the widget could be
        // neither picked up nor dropped on.
        go->AddComponent<engine::BoxCollider>()->set_size({100, 100, 0});
        return go;
    }
    // Finger 1 down on the item's centre, past the drag threshold, then to `to` (UI units).
    void DragTo(Vector2 to) {
        const Vector3 at = item->transform()->position();
        // The item may hang under Home or the drag root at this point, so its place is taken in UI
        // units through the world position. This lets a second drag start from wherever the first
        // one left it.
        const Vector3 local = ui->transform()->InverseTransformPoint(at);
        Input::PressTouch(1, ScreenOf(local.x, local.y));
        Frames();
        // A separate move of 50 units, with a frame of its own, starts the drag before the long
        // move. With smoothDragStart this is also the gap that stays between item and finger.
        Input::MoveTouch(1, ScreenOf(local.x + 50, local.y));
        Frames();
        Input::MoveTouch(1, ScreenOf(to.x, to.y));
        Frames();
    }
    void Lift() {
        Input::ReleaseTouch(1);
        Frames();
    }
    Vector3 Local() const { return item->transform()->localPosition(); }
    engine::Transform* Parent() const { return item->transform()->parent(); }

    DragDropRoot* dragRoot = nullptr;
    GameObject* home = nullptr;
    DragDropItem* item = nullptr;
    GameObject* surface = nullptr;
    std::vector<std::string> events;
};

TEST_F(DragDropItemTest, ADropOnASurfaceTellsItAndSendsTheItemHome) {
    // The finger goes down at -100 and the drag starts at -50 with the item still at -100. That
    // gap is kept, so a finger at 200 carries the item at 150.
    item->smoothDragStart = true;
    DragTo({200, 0});
    EXPECT_TRUE(item->isDragging());
    EXPECT_EQ(Parent(), dragRoot->transform()) << "carried under the root";
    EXPECT_TRUE(Near(Local(), {150, 0, 0})) << "no jump at the start: 50 behind the finger";
    ASSERT_EQ(DragDropItem::draggedItems().size(), 1u);
    EXPECT_FALSE(item->interactable()) << "its collider is off while carried";
    Lift();
    EXPECT_EQ(events, (std::vector<std::string>{"start Item", "release Item on Surface"}));
    EXPECT_EQ(Parent(), home->transform());
    EXPECT_TRUE(Near(Local(), {-100, 0, 0}));
    EXPECT_TRUE(item->interactable());
    EXPECT_TRUE(DragDropItem::draggedItems().empty());
}

TEST_F(DragDropItemTest, OnlyTheLeftMouseButtonDrags) {
    // Button 0 comes last so that the single start event can be put down to it. The drop at (0,
    // 300) is over no surface, which is why no release event follows.
    for (int button : {1, 2, 0}) {
        SCOPED_TRACE(button);
        Input::SetMousePosition(ScreenOf(-100, 0));
        Input::PressMouse(button);
        Frames();
        Input::SetMousePosition(ScreenOf(0, 300));
        Frames();
        EXPECT_EQ(item->isDragging(), button == 0);
        Input::ReleaseMouse(button);
        Frames();
        EXPECT_EQ(Parent(), home->transform());
    }
    EXPECT_EQ(events, (std::vector<std::string>{"start Item"})) << "touch ids -2 and -3 never start a drag";
}

TEST_F(DragDropItemTest, StayWhenReleaseKeepsTheRootAndTheOldStation) {
    // The second drag is the point of the test: it begins under the drag root, and taking the
    // parent at that moment as the home would lose the real one.
    item->set_StayWhenRelease(true);
    DragTo({0, 300});
    Lift();
    EXPECT_EQ(Parent(), dragRoot->transform());
    EXPECT_TRUE(item->Staying());
    EXPECT_TRUE(Near(Local(), {0, 300, 0}));
    DragTo({100, 300});
    Lift();
    EXPECT_EQ(item->homeParent(), home->transform()) << "a staying item keeps its home";
    EXPECT_TRUE(Near(item->basedStation(), {-100, 0, 0}));
    EXPECT_TRUE(Near(Local(), {100, 300, 0}));

    // Ends the stay by clearing the flag and sending the item back to the station it had before
    // the first drag.
    item->RecycleStation();
    EXPECT_FALSE(item->StayWhenRelease());
    EXPECT_EQ(Parent(), home->transform());
    EXPECT_TRUE(Near(Local(), {-100, 0, 0}));
}

TEST_F(DragDropItemTest, AFreeDropMovesTheStationOnlyInsideAClippedHome) {
    item->set_StayDragFree(true);
    DragTo({300, 300});
    Lift();
    EXPECT_TRUE(Near(Local(), {-100, 0, 0})) << "a home that clips nothing keeps the old station";

    auto* clip = home->AddComponent<toolkit::Panel>();
    clip->set_clipping(toolkit::Clipping::SoftClip);
    // The region reaches 200 units from the centre each way and the item is 50 from centre to
    // edge, so its centre can go no further than 150. A drop at (300, 300) is pushed back to (150,
    // 150).
    clip->set_baseClipRegion({0, 0, 400, 400});
    // Zero softness keeps the soft border from adding to that inset.
    clip->set_clipSoftness({0, 0});
    // Gives the new panel a frame to take effect before the next drag relies on its clipping.
    Frames();
    DragTo({300, 300});
    Lift();
    EXPECT_EQ(Parent(), home->transform());
    EXPECT_TRUE(Near(item->basedStation(), {150, 150, 0})) << "the drop point pushed inside the clip";
    EXPECT_TRUE(Near(Local(), {150, 150, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"start Item", "start Item"})) << "no surface, no release call";
}

TEST_F(DragDropItemTest, DisablingReleasesOverTheFingerAndLosingFocusOverNothing) {
    DragTo({200, 0});
    // The finger is still down over the surface, so disabling counts as a drop there and reports
    // it at once. The Lift that follows must not add a second release.
    item->set_enabled(false);
    EXPECT_FALSE(item->isDragging());
    EXPECT_EQ(Parent(), home->transform());
    EXPECT_TRUE(DragDropItem::draggedItems().empty());
    Lift();
    EXPECT_EQ(events, (std::vector<std::string>{"start Item", "release Item on Surface"}));

    item->set_enabled(true);
    events.clear();
    DragTo({200, 0});
    // Losing focus also ends the drag and sends the item home, but the surface under the finger is
    // not told.
    player->SendFocus(false);
    EXPECT_FALSE(item->isDragging());
    EXPECT_EQ(Parent(), home->transform());
    EXPECT_EQ(events, (std::vector<std::string>{"start Item"}));
    // The finger is still down after the loss of focus and has to be lifted before DragTo can
    // press it again.
    Lift();
    DragTo({0, 300});
    EXPECT_TRUE(item->isDragging()) << "the next finger drags again";
}

TEST_F(DragDropItemTest, WithoutARootTheItemFollowsTheFingerUnderItsOwnParent) {
    dragRoot->set_enabled(false);
    ASSERT_EQ(DragDropRoot::root(), nullptr);
    // Moves Home off the origin so that local and UI positions differ: a finger at (60, 320) means
    // a local (50, 300).
    home->transform()->set_localPosition({10, 20, 0});
    DragTo({60, 320});
    EXPECT_EQ(Parent(), home->transform());
    EXPECT_TRUE(Near(Local(), {50, 300, 0}));
    Lift();
    EXPECT_TRUE(Near(Local(), {-100, 0, 0}));
}

// The item owns the functions given to it. The test's own pointers keep the objects alive, so
// their disposed state can still be read after the item is gone.
TEST_F(DragDropItemTest, ScriptFunctionsAreReleasedWhenReplacedAndAtDestruction) {
    std::shared_ptr<bridge::ScriptState> state = bridge::ScriptState::Create();
    auto function = [&state] { return uitest::NewScriptFunction(state); };
    const quillon::ScriptFunctionPtr first = function(), second = function(), release = function();
    item->SetScriptFunc(DragDropItem::kOnDragDropStart, first);
    // Setting the same slot again disposes the function that was there before, without waiting for
    // the item to go.
    item->SetScriptFunc(DragDropItem::kOnDragDropStart, second);
    item->SetScriptFunc(DragDropItem::kOnDragDropRelease, release);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_FALSE(second->IsDisposed());
    engine::Object::DestroyImmediate(item->gameObject());
    EXPECT_TRUE(second->IsDisposed());
    EXPECT_TRUE(release->IsDisposed());
    // Closed last, after the item has released the functions that were made in this state.
    state->Close();
}

}  // namespace
