/*
 * Exercises the script rows of a draggable item whose parent panel is offset from the world origin
 * and clips its content. The set-up finishes one drag before any test runs, because recycling and
 * snapping work from the home and station that a drag records. Tests then call the rows from
 * script and check the item's position, station, collider and button in C++. Receivers of the
 * wrong type are tried too: most rows raise an error, while interactable quietly ignores them.
 */
#include <gtest/gtest.h>

#include <string>

#include "WidgetScriptFixture.h"
#include "engine/Collider.h"
#include "script/library/LuaToDragDropItem.h"
#include "toolkit/Label.h"
#include "toolkit/Panel.h"
#include "toolkit/Sprite.h"
#include "ui/DragDropItem.h"
#include "ui/JellyButton.h"

namespace uitest {
namespace {

using engine::GameObject;
using engine::Vector3;
using quillon::DragDropItem;
using quillon::LuaToDragDropItem;

// An item `it` (a 50 × 50 sprite with a box collider) at (10, 20, 5) under `home`, a
// clipping panel of 200 × 200 at world (100, 0, 0); dragged once, so that its home and
// station are known. A label `l` with a collider of its own.
class LuaToDragDropItemTest : public WidgetScriptTest {
protected:
    void SetUp() override {
        WidgetScriptTest::SetUp();
        GameObject* home = GameObject::Create("home");
        // The offset makes world and home coordinates differ by 100 in x, so a missing conversion
        // shows in the snap results.
        home->transform()->set_localPosition({100, 0, 0});
        auto* clip = home->AddComponent<toolkit::Panel>();
        clip->set_clipping(toolkit::Clipping::SoftClip);
        // Centred on the panel, so x runs from -100 to 100 in the home's space. The zero softness
        // below leaves these edges unchanged.
        clip->set_baseClipRegion({0, 0, 200, 200});
        clip->set_clipSoftness({0, 0});
        GameObject* go = GameObject::Create("item", home);
        go->transform()->set_localPosition({10, 20, 5});
        go->AddComponent<toolkit::Sprite>()->SetDimensions(50, 50);
        box = go->AddComponent<engine::BoxCollider>();
        item = go->AddComponent<DragDropItem>();
        Global("it", item);
        Global("itemObject", go);
        // Needs the parent, sprite and collider already in place. The drag also flattens the
        // item's local z from 5 to 0, which later checks rely on.
        item->StartDragging();
        item->StopDragging(nullptr);
        label = Add<toolkit::Label>("l");
        // Gives the label something that a setter accepting the wrong receiver could switch off by
        // mistake.
        labelBox = label->gameObject()->AddComponent<engine::BoxCollider>();
    }
    Vector3 Local() const { return item->transform()->localPosition(); }

    DragDropItem* item = nullptr;
    engine::BoxCollider* box = nullptr;
    toolkit::Label* label = nullptr;
    engine::BoxCollider* labelBox = nullptr;
};

TEST_F(LuaToDragDropItemTest, ClassHoldsItsRowsInOrder) {
    ExpectRows("DragDropItem", LuaToDragDropItem::Rows(),
               {"GetClassType", "SetScript", "GetScript", "RecycleStation", "SnapToStation", "interactable",
                "StayWhenRelease", "Staying", "StayDragFree", "GO_index", "GO_depth"});
    box->set_center({0, 0, 3});
    // GO_index is set through the item and read through its game object, so both must reach the
    // same value. The function wrapper is needed because an assignment is not an expression in
    // Lua.
    ExpectCases({
        {"tostring(it:GetClassType())", "DragDropItem"},
        {"it.GO_depth", "3"},
        {"(function() it.GO_index = 5 return itemObject.GO_index end)()", "5"},
        {"it.Staying", "false"},
    });
}

TEST_F(LuaToDragDropItemTest, RecycleSendsTheItemHomeAndClearsTheStayFlag) {
    // The starting point is the station left by the set-up's drag, with z already 0.
    ASSERT_EQ(Local(), (Vector3{10, 20, 0}));
    // Moves the item away on all three axes, so that only a real return can satisfy the last
    // check.
    item->transform()->set_localPosition({30, 40, 7});
    // StayWhenRelease is set to true first, so the false read after RecycleStation shows that the
    // call cleared it. StayDragFree takes script truth: 1 reads back as true and nil as false.
    ExpectCases({
        {"(function() it.StayWhenRelease = true return it.StayWhenRelease end)()", "true"},
        {"(function() it:RecycleStation() return it.StayWhenRelease end)()", "false"},
        {"(function() it.StayDragFree = 1 return it.StayDragFree end)()", "true"},
        {"(function() it.StayDragFree = nil return it.StayDragFree end)()", "false"},
    });
    EXPECT_EQ(Local(), (Vector3{10, 20, 0}));
}

TEST_F(LuaToDragDropItemTest, SnapStoresTheStationInTheHomeSpaceAndConstrainsInsideTheClip) {
    struct Snap {
        const char* run;
        // Expected value in the home's local space, while the script passes world coordinates.
        Vector3 station;
    };
    // The first three targets lie inside the clip and come out as world x minus 100, with z kept:
    // 110 gives 10. The last one, world 500, is 400 locally; half the sprite is 25, so its centre
    // may go no further than 100 - 25 = 75.
    const Snap cases[] = {
        {"it:SnapToStation(Vector3(110, 5, 3))", {10, 5, 3}},
        {"it:SnapToStation(Vector3(120, 6, 0), false)", {20, 6, 0}},
        {"it:SnapToStation(Vector3(130, 7, 0), nil)", {30, 7, 0}},
        // Pulled in until the 50 wide widget fits the 200 wide clip.
        {"it:SnapToStation(Vector3(500, 8, 0), true)", {75, 8, 0}},
    };
    for (const Snap& c : cases) {
        ASSERT_EQ(Run(c.run), "") << c.run;
        // Compares the stored station, not where the item currently stands.
        EXPECT_EQ(item->basedStation(), c.station) << c.run;
    }
}

TEST_F(LuaToDragDropItemTest, InteractableSwitchesTheItemAndItsButtonAndIgnoresOtherValues) {
    // Added only here, after the set-up's drag, so the item has to reach a button that was not
    // there when it was first dragged.
    auto* button = item->gameObject()->AddComponent<quillon::JellyButton>();
    // A property in the class metatable is a pair, getter at 1 and setter at 2, the setter taking
    // object, name and value. Calling them directly lets a label or a number stand in as the
    // receiver, which ordinary property access on the item could not do.
    ExpectCases({
        {"it.interactable", "true"},
        {"(function() it.interactable = false return it.interactable end)()", "false"},
        {"getmetatable(DragDropItem).interactable[1](l)", "nil"},
        {"getmetatable(DragDropItem).interactable[1](5)", "nil"},
        {"J(getmetatable(DragDropItem).interactable[2](l, 'interactable', false))", "0:"},
    });
    // One assignment must reach the collider, the button's flag and the button's visible state
    // together.
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(button->interactable());
    EXPECT_EQ(button->mState, quillon::JellyState::Disabled);
    // The setter was called with the label and false, yet the label's own collider stays on.
    EXPECT_TRUE(labelBox->enabled());
}

TEST_F(LuaToDragDropItemTest, RowsOtherThanInteractableNeedAnItem) {
    const std::string invalid = "invalid arguments to method: DragDropItem.";
    // Messages are matched by their exact text, and both StayWhenRelease accessors report
    // themselves as backWhenRelease. The last case assigns on the class itself, so the receiver is
    // not an item there either.
    ExpectCases({
        {"E(it.RecycleStation, l)", invalid + "RecycleStation"},
        {"E(it.SnapToStation, l, Vector3(0, 0, 0))", invalid + "SnapToStation"},
        {"E(getmetatable(DragDropItem).StayWhenRelease[1], l)", invalid + "backWhenRelease"},
        {"E(getmetatable(DragDropItem).StayWhenRelease[2], l, 'StayWhenRelease', true)", invalid + "backWhenRelease"},
        {"E(getmetatable(DragDropItem).Staying[1], l)", invalid + "Staying"},
        {"E(getmetatable(DragDropItem).StayDragFree[1], 5)", invalid + "StayDragFree"},
        {"E(function() DragDropItem.StayDragFree = true end)", invalid + "StayDragFree"},
    });
}

}  // namespace
}  // namespace uitest
