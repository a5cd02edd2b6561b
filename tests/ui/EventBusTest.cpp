/*
 * Drives the event lists of OrlUI2DParent from binding to delivery and checks which frames are
 * called, and in what order. Calls land in a shared log as "frame:event" entries, with any
 * arguments appended, and the tests compare that log with a literal list. Handlers stored under a
 * frame's name in reactions run while a delivery is under way, after that frame's own entry is
 * logged, which is how the tests change a list in the middle of its walk. The bus is static, so
 * Clear is what separates one set of bindings from the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "ui/LuaCSFrame.h"
#include "ui/OrlUI2DParent.h"

namespace uitest {
namespace {

using quillon::FWArg;
using quillon::LuaCSFrame;
using quillon::OrlUI2DParent;
using Calls = std::vector<std::string>;

class EventBusTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        for (const char* name : {"A", "B", "C", "D"}) frames[name] = Open(name);
        // Drops whatever opening the frames may have logged, so a test starts from an empty log.
        calls.clear();
    }
    // Binds in the order of the names, which is the order delivery is expected to follow. A name
    // that is not in the map makes at() throw instead of binding a null frame.
    void Bind(const std::string& event, std::initializer_list<const char*> names) {
        for (const char* n : names) OrlUI2DParent::BindEventAndFrame(event, frames.at(n));
    }
    // The calls of one delivery.
    Calls Deliver(std::string_view event, std::span<const FWArg> args = {}) {
        // Emptied first so the result covers this delivery alone. It is returned as a copy, so a
        // later delivery does not alter it.
        calls.clear();
        OrlUI2DParent::CallOnEvent(event, args);
        return calls;
    }
    // Plain pointers that do not notice a frame's end. A test that loses a frame has to open it
    // again and store the new pointer before using its name.
    std::map<std::string, LuaCSFrame*> frames;
};

TEST_F(EventBusTest, FramesGetAnEventInBindingOrderOncePerBinding) {
    Bind("X", {"A", "B", "C"});
    Bind("Y", {"A"});
    EXPECT_EQ(Deliver("X"), (Calls{"A:X", "B:X", "C:X"}));
    Bind("X", {"A"});
    EXPECT_EQ(Deliver("X"), (Calls{"A:X", "B:X", "C:X"})) << "a second binding keeps the place";
    OrlUI2DParent::RemoveEventAndFrame("X", frames["B"]);
    // D was never bound to X and nothing was ever bound to Z, so this removal and the next must
    // change nothing.
    OrlUI2DParent::RemoveEventAndFrame("X", frames["D"]);
    OrlUI2DParent::RemoveEventAndFrame("Z", frames["A"]);
    // B gave up its place when it was removed, so it now joins at the end: A, C, B.
    Bind("X", {"B"});
    EXPECT_EQ(Deliver("X"), (Calls{"A:X", "C:X", "B:X"}));
    // Removing B from X leaves the separate list of Y as it was.
    EXPECT_EQ(Deliver("Y"), (Calls{"A:Y"}));
    EXPECT_EQ(Deliver("x"), Calls{}) << "names compare exactly";
    EXPECT_EQ(Deliver("nobody"), Calls{});
}

TEST_F(EventBusTest, ArgumentsFollowTheNameAsScriptValues) {
    Bind("X", {"A"});
    struct Case {
        std::vector<FWArg> args;
        const char* call;
    };
    // Each argument adds ":type=value". The integer, the unsigned and the double all arrive as
    // number, while the boolean and nil entries show only their type, with nothing after the
    // equals sign.
    const Case cases[] = {
        {{}, "A:X"},
        {{1, "two"}, "A:X:number=1:string=two"},
        {{2.5, true, nullptr, 7u}, "A:X:number=2.5:boolean=:nil=:number=7"},
    };
    for (const Case& c : cases) EXPECT_EQ(Deliver("X", c.args), (Calls{c.call}));
}

TEST_F(EventBusTest, FramesWithoutOnEventOrWhoseOnEventRaisesDoNotStopTheDelivery) {
    testsupport::LogCapture log;
    frames["S"] = Open("S", "silent");
    frames["E"] = Open("E", "broken");
    Bind("X", {"S", "E", "A"});
    EXPECT_EQ(Deliver("X"), (Calls{"A:X"}));
    // Only the frame whose handler raises leaves a line; the one without OnEvent is passed over
    // silently. Both stand before A, so A's call proves the walk went on.
    EXPECT_EQ(log.Count("failed call lua function : "), 1) << log.Dump();
    EXPECT_EQ(log.Count("broke X"), 1);
}

TEST_F(EventBusTest, AnEventRaisedDuringADeliveryIsDeliveredWholeFirst) {
    Bind("X", {"A", "B", "C"});
    Bind("Y", {"B", "C"});
    // A:X is logged, then the nested Y runs through B and C, and only then does X move on to B and
    // C. The inner delivery is not put off until the outer one ends.
    reactions["A"] = [](const std::string& e) {
        if (e == "X") OrlUI2DParent::CallOnEvent("Y");
    };
    EXPECT_EQ(Deliver("X"), (Calls{"A:X", "B:Y", "C:Y", "B:X", "C:X"}));
}

TEST_F(EventBusTest, ChangesToTheListDuringADeliveryKeepItsWalkInsideTheList) {
    // Each case delivers X twice: first shows what the change does to the walk in progress, second
    // shows the list it leaves behind.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        Calls first, second;
    };
    // An unbound or closed frame that has not been reached is no longer called, a frame added
    // during the walk waits for the next delivery, and removing an entry at or before the current
    // one must not make the walk skip its successor.
    const Case cases[] = {
        {"A unbinds itself",
         [&] { reactions["A"] = [&](const std::string&) { OrlUI2DParent::RemoveEventAndFrame("X", frames["A"]); }; },
         {"A:X", "B:X", "C:X"}, {"B:X", "C:X"}},
        {"B closes C",
         [&] { reactions["B"] = [](const std::string&) { OrlUI2DParent::DestroyCSFrame("C"); }; },
         {"A:X", "B:X"}, {"A:X", "B:X"}},
        {"A binds D",
         [&] { reactions["A"] = [&](const std::string&) { OrlUI2DParent::BindEventAndFrame("X", frames["D"]); }; },
         {"A:X", "B:X", "C:X"}, {"A:X", "B:X", "C:X", "D:X"}},
        {"C unbinds A, behind it",
         [&] { reactions["C"] = [&](const std::string&) { OrlUI2DParent::RemoveEventAndFrame("X", frames["A"]); }; },
         {"A:X", "B:X", "C:X"}, {"B:X", "C:X"}},
        {"A unbinds and binds again",
         [&] {
             // Unbinding and binding again moves A to the end, yet the current walk does not call
             // it a second time. The next delivery runs B, C, A.
             reactions["A"] = [&](const std::string&) {
                 OrlUI2DParent::RemoveEventAndFrame("X", frames["A"]);
                 OrlUI2DParent::BindEventAndFrame("X", frames["A"]);
             };
         },
         {"A:X", "B:X", "C:X"}, {"B:X", "C:X", "A:X"}},
        {"A raises X again, B unbinds itself in the inner delivery",
         [&] {
             // The outer walk logs A:X and raises X again. The inner walk logs A:X, B:X and C:X,
             // with B unbinding itself, so the outer walk resumes with C:X alone: five calls in
             // total.
             reactions["A"] = [](const std::string&) {
                 // Without this the inner delivery would run the same reaction again and never
                 // stop nesting.
                 reactions.erase("A");
                 OrlUI2DParent::CallOnEvent("X");
             };
             reactions["B"] = [&](const std::string&) { OrlUI2DParent::RemoveEventAndFrame("X", frames["B"]); };
         },
         {"A:X", "A:X", "B:X", "C:X", "C:X"}, {"A:X", "C:X"}},
    };
    for (const Case& c : cases) {
        // Forgets the bindings and registered frames of the previous case. The loop below opens
        // the missing names again and renews their pointers in the map.
        OrlUI2DParent::Clear();
        for (const char* name : {"A", "B", "C", "D"}) {
            if (!OrlUI2DParent::GetLuaCSFrame(name)) frames[name] = Open(name);
        }
        Bind("X", {"A", "B", "C"});
        // Reactions of the previous case would otherwise still fire in this one.
        reactions.clear();
        c.setUp();
        EXPECT_EQ(Deliver("X"), c.first) << c.what;
        EXPECT_EQ(Deliver("X"), c.second) << c.what;
        Frame();
    }
}

TEST_F(EventBusTest, AfterClearNothingIsDeliveredAndAClearDuringADeliveryEndsIt) {
    Bind("X", {"A", "B"});
    OrlUI2DParent::Clear();
    EXPECT_EQ(Deliver("X"), Calls{});
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("A"), nullptr);

    // The names are no longer registered, but the objects still exist, so they can be bound
    // through the pointers kept in the map.
    Bind("X", {"A", "B"});
    // B is bound behind A yet gets nothing, because the list vanishes while A's handler is
    // running.
    reactions["A"] = [](const std::string&) { OrlUI2DParent::Clear(); };
    EXPECT_EQ(Deliver("X"), (Calls{"A:X"}));
    EXPECT_TRUE(OrlUI2DParent::eventsCSFrame().empty());
}

TEST_F(EventBusTest, AFrameWhoseObjectIsGoneIsSkippedAndDropped) {
    Bind("X", {"A", "B", "C"});
    // Destroys the object directly, without unbinding the frame first, so the bus has to cope with
    // an entry whose object has gone.
    engine::Object::Destroy(frames["B"]->gameObject());
    Frame();
    EXPECT_EQ(Deliver("X"), (Calls{"A:X", "C:X"}));
    // The dead entry is removed and not merely skipped: three bindings have become two.
    EXPECT_EQ(OrlUI2DParent::eventsCSFrame().at("X").list.size(), 2u);
}

TEST_F(EventBusTest, AWarmDeliveryAllocatesNothing) {
    for (int i = 0; i < 10; ++i) {
        const std::string name = "F" + std::to_string(i);
        OrlUI2DParent::BindEventAndFrame("TICK", Open(name, "empty"));
    }
    const FWArg args[] = {3, "text"};
    // A first delivery outside the count lets storage that is filled on first use settle. The
    // arguments are also built beforehand, so only the delivery itself is measured.
    OrlUI2DParent::CallOnEvent("TICK", args);
    testsupport::AllocationCounter counter;
    // Calls the bus directly, since Deliver returns a vector. Three rounds over ten frames make
    // thirty calls without one allocation.
    for (int i = 0; i < 3; ++i) OrlUI2DParent::CallOnEvent("TICK", args);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace uitest
