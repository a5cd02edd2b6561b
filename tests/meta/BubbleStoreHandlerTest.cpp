// The store popup's list on the sample's templates and store table: the rows it builds at
// the end of its first frame, the short and the long view, rows of a destroyed popup, and
// the library `BriskoStore`.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "StoreFixture.h"
#include "engine/Behaviour.h"
#include "meta/BubbleStoreHandler.h"
#include "support/AllocationCounter.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace storetest {
namespace {

using Positions = std::map<int32_t, float>;
using Kind = BubbleStoreItem::StoreItem;

// Every row hidden but those given.
Positions Shown(const Positions& all, const Positions& shown) {
    // The result keeps all ids, with -1 as the mark of a hidden row. That cannot be mistaken for a
    // position in these tables, where a visible row stands at 0 or at -70 and lower.
    Positions out;
    for (const auto& [id, y] : all) out[id] = -1;
    for (const auto& [id, y] : shown) out[id] = y;
    return out;
}

// The y of each row by id, from the top down. The steps depend on the neighbours: 220 from pack to
// pack, 192 from the last pack to the no-ads row (-1112 to -1304), and 132 from there to the first
// gold offer and between gold offers.
const Positions kLong = {{91000, 0},     {11000, -70},   {11007, -232},  {11008, -452},  {11009, -672},
                         {11010, -892},  {11011, -1112}, {11006, -1304}, {11001, -1436}, {11002, -1568},
                         {11003, -1700}, {11004, -1832}, {11005, -1964}, {92000, -2092}};
// Six rows stay visible and close up: the gold offer 11001 follows the pack 11009 by 192, from
// -232 to -424. This must stay below kLong, since constants in one file are initialised in the
// order they are written.
const Positions kShort =
    Shown(kLong, {{91000, 0}, {11000, -70}, {11009, -232}, {11001, -424}, {11004, -556}, {92000, -678}});

TEST_F(StoreTest, TheShortAndTheLongViewPlaceEveryRowAgainAndAgain) {
    BubbleStoreHandler* handler = OpenBuiltPopup();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(Layout(), kShort) << "the first frame ends in the short view";
    handler->ShowMore();
    EXPECT_EQ(Layout(), kLong);
    // Each view is asked for twice in a row, because positions must be worked out afresh and not
    // added to what the last call left.
    handler->ShowMore();
    EXPECT_EQ(Layout(), kLong);
    handler->ShowLess();
    handler->ShowLess();
    EXPECT_EQ(Layout(), kShort);
    handler->ShowMore();
    EXPECT_EQ(Layout(), kLong) << "the long view shows the rows the short view hid";

    // Rows are named, bound and scaled as they are registered, all under the list.
    struct Case {
        int32_t id;
        const char* name;
        Kind kind;
    };
    // The head row is the exception in naming: its name ends in 0, while the other rows listed
    // here carry their own id.
    const Case cases[] = {
        {91000, "cost-pack-0", Kind::HeadSpaceItem},   {92000, "cost-pack-92000", Kind::ButtonItem},
        {11000, "cost-pack-11000", Kind::FreeAdsItem}, {11008, "cost-pack-11008", Kind::PackageItem},
        {11006, "cost-pack-11006", Kind::NoAdsItem},   {11005, "cost-pack-11005", Kind::GoldItem},
    };
    for (const Case& c : cases) {
        const BubbleStoreItem* row = Row(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->gameObject()->name(), c.name);
        EXPECT_EQ(row->StoreType, c.kind) << c.id;
        EXPECT_EQ(row->transform()->parent(), handler->transform()) << c.id;
        EXPECT_EQ(row->transform()->localScale(), engine::Vector3::one()) << c.id;
    }
    // Counted in the long view, but the short view hides rows rather than destroying them, so all
    // 14 stay children of the list.
    EXPECT_EQ(handler->transform()->childCount(), 14);
}

TEST_F(StoreTest, TheLongViewClosesUpOverRowsTheTableLacks) {
    struct Case {
        int32_t without;
        int32_t movedBelow;  // rows below this y move up
        float by;
    };
    // Each shift is the distance the missing row took up. Without 11006 the first gold offer moves
    // from -1436 to -1244, which is 132 below the last pack at -1112. Without 11011 the no-ads row
    // moves from -1304 to -1084, which is 192 below the pack at -892.
    const Case cases[] = {
        {11006, -1112, 192},  // the first gold 132 below the last pack
        {11008, -452, 220},   // the packs after it, and all below
        {11011, -892, 220},
    };
    for (const Case& c : cases) {
        // Reloads the full table, since the round before removed a row from it.
        LoadStoreTable();
        KeepRows([&](const mb_data_store_list& row) { return row.id != c.without; });
        BubbleStoreHandler* handler = OpenBuiltPopup();
        handler->ShowMore();
        Positions expected = kLong;
        expected.erase(c.without);
        for (auto& [id, y] : expected) {
            // The comparison is strict: the row standing exactly at the bound is the last one
            // above the gap and keeps its place.
            if (y < c.movedBelow) y += c.by;
        }
        EXPECT_EQ(Layout(), expected) << c.without;
        EXPECT_EQ(handler->transform()->childCount(), 13) << c.without;
    }
}

// The pool cannot make the no-ads row: its template is missing.
class StoreWithoutNoADSTemplateTest : public StoreTest {
protected:
    // Removes one template from the test's resources, so the table still lists row 11006 but
    // nothing can be spawned for it.
    void WriteResources() override { contenttest::fs::remove(resources() / "addons/briskos/NoADSItem.prefab"); }
};

// Differs from a row the table lacks: here the row's space stays empty. The last pack remains at
// -1112 and the first gold offer at -1436, with nothing at -1304 between them.
TEST_F(StoreWithoutNoADSTemplateTest, ARowThePoolCannotSpawnIsNotRegisteredAndItsTableRowKeepsItsGap) {
    BubbleStoreHandler* handler = OpenBuiltPopup();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(Row(11006), nullptr);
    handler->ShowMore();
    Positions expected = kLong;
    expected.erase(11006);
    EXPECT_EQ(Layout(), expected);
    EXPECT_EQ(handler->transform()->childCount(), 13);
}

// Asks the library for the head spacer after every frame's callbacks.
class Probe : public engine::Behaviour {
public:
    std::function<void()> probe;
    void LateUpdate() override {
        // Calling an empty std::function would throw, and the component exists for a moment before
        // its function is assigned.
        if (probe) probe();
    }
};

TEST_F(StoreTest, RowsAreFoundByIdFromTheEndOfThePopupsFirstFrame) {
    EXPECT_TRUE(ScriptRowIs("91000", nullptr)) << "no popup yet";
    BubbleStoreHandler* first = OpenBuiltPopup();
    engine::GameObject* firstHead = Row(91000)->gameObject();
    EXPECT_EQ(firstHead->transform()->parent(), first->transform());
    EXPECT_TRUE(ScriptRowIs("91000", firstHead));
    EXPECT_TRUE(ScriptRowIs("91000.7", firstHead)) << "an id reads as an integer";
    EXPECT_TRUE(ScriptRowIs("'91000'", firstHead));
    // Covers an id without a row, zero, nil, text that is no number, a table and no argument at
    // all. Each must read as a missing row.
    for (const char* missing : {"11012", "0", "nil", "'head'", "{}", ""}) {
        EXPECT_TRUE(ScriptRowIs(missing, nullptr)) << missing;
    }

    // A second popup's first frame forgets the first popup's rows until its own are made.
    int probes = 0;
    engine::GameObject* probeGo = engine::GameObject::Create("Probe");
    // Runs during the frame in which the second popup has started but its rows are not yet
    // registered. The counter proves that the check really ran, since an expectation inside a
    // callback that never fires would pass unnoticed.
    probeGo->AddComponent<Probe>()->probe = [&] {
        ++probes;
        EXPECT_TRUE(ScriptRowIs("91000", nullptr)) << "frame " << probes;
    };
    // Opened without the helper that also builds the rows, so that the next single frame is the
    // popup's first and the probe sees it.
    BubbleStoreHandler* second = HandlerOf(OpenPopup());
    Frames(1);
    EXPECT_EQ(probes, 1);
    // The probe expects no head row, which stops being true once this frame ends, so it must go
    // before another frame runs.
    engine::Object::Destroy(probeGo);
    // The first popup has not been destroyed, yet the lookup now gives the second one's row: the
    // latest popup to build its rows wins.
    engine::GameObject* secondHead = Row(91000)->gameObject();
    EXPECT_EQ(secondHead->transform()->parent(), second->transform());
    EXPECT_TRUE(ScriptRowIs("91000", secondHead));
    EXPECT_FALSE(ScriptRowIs("91000", firstHead));
}

TEST_F(StoreTest, RowsOfADestroyedPopupReadAsMissingAndAreNeverTouched) {
    engine::GameObject* popup = OpenPopup();
    Frames(1);
    ASSERT_NE(Row(91000), nullptr);
    engine::Object::Destroy(popup);
    Frames(1);
    // Entries may remain in the table after their rows are gone. They hold references that do not
    // keep a row alive, so a lookup has to test for expiry.
    for (const auto& [id, ref] : BubbleStoreHandler::mItemsDic) EXPECT_TRUE(ref.expired()) << id;
    EXPECT_TRUE(ScriptRowIs("91000", nullptr));
    EXPECT_TRUE(ScriptRowIs("11001", nullptr));

    // A new popup before its first frame: the views find only the dead rows.
    engine::GameObject* next = OpenPopup();
    engine::GameObject* list = ListOf(next);
    // Moves the list away from its base, so that the reset made by the views can be seen even
    // though there are no rows to place.
    list->transform()->set_localPosition({0, -300, 0});
    EXPECT_EQ(Lua("BriskoStore.ShowMore(obj) BriskoStore.ShowLess(obj)", list), "");
    EXPECT_EQ(list->transform()->localPosition(), engine::Vector3::zero()) << "the list is reset all the same";
    // Switching views places existing rows and makes none. The rows appear in the frame that
    // follows.
    EXPECT_EQ(list->transform()->childCount(), 0);
    Frames(1);
    EXPECT_EQ(Layout(), kShort);
    EXPECT_EQ(Row(91000)->transform()->parent(), list->transform());
}

TEST_F(StoreTest, ScriptsSwitchTheViewsOfAPopupAndWrongArgumentsDoNothing) {
    BubbleStoreHandler* handler = OpenBuiltPopup();
    engine::GameObject* list = handler->gameObject();
    EXPECT_EQ(Lua("BriskoStore.ShowMore(obj)", list), "");
    EXPECT_EQ(Layout(), kLong);
    // A component handle of the list object names it too.
    EXPECT_EQ(Lua("BriskoStore.ShowLess(obj)", list->GetComponent<quillon::VexUIScrollObjects>()), "");
    EXPECT_EQ(Layout(), kShort);

    // The popup is in the short view here, so a ShowMore that wrongly took effect would change the
    // layout. In the last call obj is the list's parent, which shows that a game object other than
    // the list itself does not count.
    for (const char* call : {"BriskoStore.ShowMore(5)", "BriskoStore.ShowMore()", "BriskoStore.ShowMore(nil)",
                             "BriskoStore.ShowMore('List')", "BriskoStore.ShowMore({})", "BriskoStore.ShowMore(obj)"}) {
        EXPECT_EQ(Lua(call, handler->transform()->parent()->gameObject()), "") << call;
        EXPECT_EQ(Layout(), kShort) << call;
    }
}

TEST_F(StoreTest, TheViewsPutTheListBackAndInsideItsViewAtOnce) {
    BubbleStoreHandler* handler = OpenBuiltPopup();
    auto* list = handler->GetComponent<quillon::VexUIScrollObjects>();
    ASSERT_EQ(handler->mTarget.get(), list);
    for (const bool more : {true, false}) {
        // Displaces the list before each switch, as a scroll would, since a list already at its
        // base could not show the reset.
        list->transform()->set_localPosition({0, -500, 0});
        more ? handler->ShowMore() : handler->ShowLess();
        EXPECT_EQ(list->transform()->localPosition(), engine::Vector3::zero()) << "back at its base, " << more;
    }
    // Linked to its scroll view, the list is also held inside the view's clip.
    list->Init();
    quillon::VexUIScrollView* view = list->scrollView();
    ASSERT_NE(view, nullptr);
    for (const bool more : {true, false}) {
        list->transform()->set_localPosition({0, -5000, 0});
        more ? handler->ShowMore() : handler->ShowLess();
        EXPECT_GT(list->transform()->localPosition().y, -100) << more;
        // Drops the cached bounds, so that the offset is worked out from the rows as they stand
        // now. A zero offset means the list needs no correction to lie inside the clip.
        view->InvalidateBounds();
        EXPECT_EQ(view->ConstrainOffset(), engine::Vector3::zero()) << more;
    }
}

TEST_F(StoreTest, WarmViewsAllocateNothing) {
    BubbleStoreHandler* handler = OpenBuiltPopup();
    // Both views run once before counting starts, so storage that grows on first use is already in
    // place. The counter is made after them and covers just the second pair of calls.
    handler->ShowMore();
    handler->ShowLess();
    testsupport::AllocationCounter counter;
    handler->ShowMore();
    handler->ShowLess();
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace storetest
