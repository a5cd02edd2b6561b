/*
 * Checks that a dispatch runs callbacks in the order they were added, survives one that throws,
 * and leaves entries added meanwhile for the next run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/LogCapture.h"
#include "toolkit/EventList.h"

namespace {

using toolkit::EventEntry;
using toolkit::EventList;

TEST(EventListTest, DispatchRunsEntriesInOrderAndReportsAThrowingOneWithoutStopping) {
    testsupport::LogCapture log(false);
    std::string seen;
    EventList list;
    list.Add(std::make_shared<EventEntry>([&] { seen += 'a'; }));
    list.Add(std::make_shared<EventEntry>([] { throw std::runtime_error("click failed"); }));
    list.Add(std::make_shared<EventEntry>());  // no callback
    list.Add(nullptr);
    auto adder = std::make_shared<EventEntry>([&] {
        seen += 'c';
        list.Add(std::make_shared<EventEntry>([&] { seen += 'x'; }));
    });
    list.Add(adder);
    // Five Adds leave four entries: the null one is dropped, while the entry without a callback is
    // kept and does nothing when run.
    ASSERT_EQ(list.size(), 4u);

    list.Execute();
    EXPECT_EQ(seen, "ac") << "an entry added during the dispatch waits for the next one";
    ASSERT_EQ(log.Count("click failed"), 1) << log.Dump();
    EXPECT_EQ(log.lines()[0].type, engine::LogType::Exception);

    EXPECT_TRUE(list.Remove(adder.get()));
    EXPECT_FALSE(list.Remove(adder.get()));
    seen.clear();
    // The adder is gone, but the entry it added stayed, hence "ax".
    list.Execute();
    EXPECT_EQ(seen, "ax");
}

}  // namespace
