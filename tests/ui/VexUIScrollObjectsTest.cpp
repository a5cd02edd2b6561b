/*
 * Tests a scrolled list that stacks children of differing heights. The list gathers its children
 * once, places them on RepositionNow, and after Init answers the scroll view's drag callbacks and
 * can bring a chosen child to its base within the panel's bounds. Rows are made with sprites,
 * whose sizes give the heights, and the tests read back names, y positions and the calls counted
 * by the probe.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScrollFixture.h"
#include "support/LogCapture.h"
#include "ui/VexUIScrollObjects.h"

namespace scrolltest {
namespace {

using quillon::UICallback;
using quillon::VexUIScrollObjects;
using Direction = VexUIScrollObjects::Direction;

class VexUIScrollObjectsTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        listGo = GameObject::Create("List", scrollGo);
        list = listGo->AddComponent<VexUIScrollObjects>();
    }

    // A child holding one sprite of `height`, scaled along y by `scaleY`.
    engine::Transform* Row(const std::string& name, float y, int height = 100, float scaleY = 1) {
        // The x of 7 and z of 3 let a test see that stacking changes y alone.
        GameObject* go = GameObject::Create(name, listGo);
        go->transform()->set_localPosition({7, y, 3});
        go->transform()->set_localScale({1, scaleY, 1});
        AddSprite("sprite", "box", 100, height, go);
        return go->transform();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        // The first call to children() fills the list and later calls return it as it is, so
        // reading the names can itself fix what is listed until the next RepositionNow.
        VexUIScrollObjects::ChildList& c = list->children();
        for (int i = 0; i < c.Count(); ++i) out.push_back(c[i]->gameObject()->name());
        return out;
    }
    static float Y(const engine::Transform* t) { return t->localPosition().y; }

    GameObject* listGo = nullptr;
    VexUIScrollObjects* list = nullptr;
};

TEST_F(VexUIScrollObjectsTest, ChildrenAreListedOnceInOrderOrByName) {
    Row("row2", 0);
    Row("row10", 0);
    GameObject* hidden = Row("row1", 0)->gameObject();
    hidden->SetActive(false);
    GameObject::Create("extra", listGo)->set_tag("HideWithIn");
    EXPECT_EQ(Names(), (std::vector<std::string>{"row2", "row10"}));
    Row("row0", 0);
    EXPECT_EQ(Names().size(), 2u) << "the list is not refreshed by itself";

    // The tagged "extra" child stays out even when inactive children are let in, since the tag is
    // a separate rule. As text, "row10" sorts before "row2".
    list->sorted = true;
    list->hideInactive = false;
    list->RepositionNow();
    EXPECT_EQ(Names(), (std::vector<std::string>{"row0", "row1", "row10", "row2"}))
        << "names compare as text; inactive children are listed when asked";
}

TEST_F(VexUIScrollObjectsTest, ChildrenOfDifferentHeightsStackWithTheirSpacing) {
    struct Case {
        Direction direction;
        float second, third;  // relative to the child before
    };
    // The step from a to b is 115 down but 105 up, so one direction cannot be had by flipping the
    // sign of the other. The starting y of b and d, 500 and -3, has no effect.
    const Case cases[] = {{Direction::Down, -115, -60}, {Direction::Up, 105, 60}};
    for (const Case& c : cases) {
        engine::Transform* a = Row("a", 10.2f, 100, 0.992f);  // 99.2 high
        engine::Transform* b = Row("b", 500, 50);
        engine::Transform* d = Row("d", -3, 30);
        list->padding = 5;
        list->direction = c.direction;
        list->RepositionNow();
        EXPECT_EQ(Y(a), 11) << "the first child's y, rounded up";
        EXPECT_EQ(Y(b) - Y(a), c.second);
        EXPECT_EQ(Y(d) - Y(b), c.third);
        EXPECT_EQ(b->localPosition().x, 7);
        EXPECT_EQ(b->localPosition().z, 3);
        // Removed at once, so that the next case lists just its own three rows.
        for (engine::Transform* t : {a, b, d}) engine::Object::DestroyImmediate(t->gameObject());
        list->padding = 0;
    }
}

TEST_F(VexUIScrollObjectsTest, DragCallbacksReachTheScriptSlots) {
    // Connects the list to the scroll view; onDragStarted reaches the list's own slots through
    // this.
    list->Init();
    list->onDragWhenStarted = UICallback<>::Bind<&Probe::OnCall>(probe);
    list->onDragWithinBounds = UICallback<>::Bind<&Probe::OnOther>(probe);
    sv->onDragStarted();
    EXPECT_EQ(probe->calls, 0) << "an empty list fires nothing on a drag start";

    Row("row", 0);
    // The row is 100 high around the list's origin, so at 300 it lies above the clip, whose top is
    // at 200. The restriction brings its upper edge back to 200, which puts the list at 150.
    listGo->transform()->set_localPosition({0, 300, 0});
    sv->onDragStarted();
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(Y(listGo->transform()), 150) << "restricted at once";
    EXPECT_EQ(probe->others, 1) << "the restriction's step went through the list";

    list->mBasedOnPos = {0, -20, 0};
    list->ResetPosition(false);
    EXPECT_EQ(Y(listGo->transform()), -20);
    list->SetDragSvGap(12);
    EXPECT_EQ(sv->momentumAmount, 12);
}

TEST_F(VexUIScrollObjectsTest, RestrainScrollPutsAChildAtTheBaseAndRestrictsAtOnce) {
    for (int i = 0; i < 4; ++i) Row("row" + std::to_string(i), 150.0f - 150.0f * static_cast<float>(i));
    list->Init();
    // 550 high in a clip of 400: the list may stand from -150 to +150 below or above its base.
    struct Case {
        int index;
        float listY;
    };
    // The rows stand at 150, 0, -150 and -300 and reach from 200 down to -350, while the clip runs
    // from 200 to -200, so the list can stand between 0 and 150. Child 3 asks for 300 and gets
    // 150; child 0 asks for -150 and gets 0.
    const Case cases[] = {{1, 0}, {3, 150}, {0, 0}};  // 3 asks for 300, 0 for -150: pulled back at once
    for (const Case& c : cases) {
        list->RestrainScroll(c.index);
        EXPECT_EQ(Y(listGo->transform()), c.listY) << c.index;
    }
    // The list jumps straight to its place, so no spring is added.
    EXPECT_FALSE(scrollGo->GetComponent<quillon::SpringScroll>());

    testsupport::LogCapture log;
    list->RestrainScroll(7);
    list->RestrainScroll(-1);
    EXPECT_EQ(Y(listGo->transform()), 0) << "an index outside the list moves nothing";
    EXPECT_EQ(log.Count("RestrainScroll index 7 is outside the 4 children"), 1) << log.Dump();
    EXPECT_EQ(log.Count("RestrainScroll index -1 is outside the 4 children"), 1);
}

TEST_F(VexUIScrollObjectsTest, TheChildListGoesBackToItsPoolWithTheList) {
    Row("row", 0);
    VexUIScrollObjects::ChildList& own = list->children();
    EXPECT_EQ(own.Count(), 1);
    // Destroying the list empties its child list and hands it to the pool, which keeps the object
    // alive; `own` may therefore still be compared by address, but `list` is gone.
    engine::Object::DestroyImmediate(listGo);
    VexUIScrollObjects::ChildList* again = VexUIScrollObjects::ChildList::GetList();
    EXPECT_EQ(again, &own);
    EXPECT_EQ(again->Count(), 0) << "emptied";
    // Returned so that the pool is left as the test found it after the destruction.
    VexUIScrollObjects::ChildList::PutList(again);
}

}  // namespace
}  // namespace scrolltest
