/*
 * Checks a list that borrows its buffers from pools shared by all lists of the same element type.
 * Buffers come in classes of 8 to 256 elements; growth moves the elements to the next class and
 * hands the old buffer back cleared, and Clear returns the current one. Larger buffers bypass the
 * pools. Whole list objects can be recycled too, through GetList and PutList. Data addresses are
 * compared to prove that a buffer was really reused and not merely replaced by an equal one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "app/SharedList.h"

namespace quillon {

// Looks inside a list and its pools.
template <class T>
struct SharedListProbe {
    static const T* Data(const SharedList<T>& l) { return l.buffer.empty() ? nullptr : l.buffer.data(); }
    static int Capacity(const SharedList<T>& l) { return l.Capacity(); }
    // Returns the live pool, not a copy, so a reference kept by a test follows later changes. A
    // size without a class throws, which keeps a mistyped size from passing as an empty pool.
    static const std::vector<std::vector<T>>& Pool(int bufferSize) {
        for (const auto& info : SharedList<T>::Pools().bufferInfos) {
            if (info.bufferSize == bufferSize) return info.buffers;
        }
        throw std::out_of_range("no size class");
    }
};

}  // namespace quillon

namespace {

using quillon::SharedList;

// Each test that looks at pools uses its own element type, so it starts from fresh pools.
template <int Tag>
struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

template <class T>
using Probe = quillon::SharedListProbe<T>;

// Reads through the public accessors up to Count, so spare slots of the buffer never enter a
// comparison.
template <class T>
std::vector<T> Items(const SharedList<T>& l) {
    std::vector<T> out;
    for (int i = 0; i < l.Count(); ++i) out.push_back(l.Item(i));
    return out;
}

TEST(SharedListTest, ReadsOutsideTheListGiveTheDefaultValue) {
    SharedList<int> ints;
    EXPECT_EQ(ints.Item(0), 0);  // no buffer yet
    ints.Add(7);
    EXPECT_EQ(ints.Item(-1), 0);
    EXPECT_EQ(ints.Item(1), 0);
    EXPECT_EQ(ints[0], 7);

    int object = 1;
    SharedList<int*> pointers;
    pointers.Add(&object);
    EXPECT_EQ(pointers.Item(pointers.Count()), nullptr);
    EXPECT_EQ(pointers.Item(-1), nullptr);
}

TEST(SharedListTest, InsertAndRemoveIgnoreIndexesOutsideTheList) {
    struct Case {
        const char* what;
        // A plain function pointer suffices because the lambdas in the table capture nothing.
        void (*op)(SharedList<int>&);
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"insert at Count appends", [](SharedList<int>& l) { l.Insert(l.Count(), 9); }, {1, 2, 3, 9}},
        {"insert at 0", [](SharedList<int>& l) { l.Insert(0, 9); }, {9, 1, 2, 3}},
        {"insert in the middle", [](SharedList<int>& l) { l.Insert(1, 9); }, {1, 9, 2, 3}},
        {"insert past Count", [](SharedList<int>& l) { l.Insert(l.Count() + 1, 9); }, {1, 2, 3}},
        {"insert at -1", [](SharedList<int>& l) { l.Insert(-1, 9); }, {1, 2, 3}},
        {"remove at -1", [](SharedList<int>& l) { l.RemoveAt(-1); }, {1, 2, 3}},
        {"remove at Count", [](SharedList<int>& l) { l.RemoveAt(l.Count()); }, {1, 2, 3}},
        {"remove at 0", [](SharedList<int>& l) { l.RemoveAt(0); }, {2, 3}},
        {"remove last", [](SharedList<int>& l) { l.RemoveAt(2); }, {1, 2}},
    };
    for (const Case& c : cases) {
        SharedList<int> l;
        for (int v : {1, 2, 3}) l.Add(v);
        c.op(l);
        EXPECT_EQ(Items(l), c.expected) << c.what;
        // Slots past the end hold the default again.
        EXPECT_EQ(l.Item(l.Count()), 0) << c.what;
    }

    SharedList<int> empty;
    empty.RemoveAt(0);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_FALSE(empty.Remove(0));
    EXPECT_FALSE(empty.Contains(0));
    // The comparer accepts everything, so a true result could only come from looking at slots
    // beyond Count.
    EXPECT_FALSE(empty.ContainsComparer(0, [](int, int) { return true; }));
}

TEST(SharedListTest, GrowthHandsTheOldBufferBackClearedAndTheNextListTakesIt) {
    using T = Cell<1>;
    SharedList<T> list;
    for (int i = 0; i < 8; ++i) list.Add({i + 1, i + 1});
    EXPECT_EQ(Probe<T>::Capacity(list), 8);
    const T* first = Probe<T>::Data(list);
    // Kept as a number because the pool itself changes: it gains one buffer when the ninth element
    // forces growth and loses it again when the next list starts.
    const size_t pooled8 = Probe<T>::Pool(8).size();

    list.Add({9, 9});
    EXPECT_EQ(Probe<T>::Capacity(list), 16);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list.Item(i), (T{i + 1, i + 1}));

    const auto& pool8 = Probe<T>::Pool(8);
    ASSERT_EQ(pool8.size(), pooled8 + 1);
    // The returned buffer sits at the back and is also the first one handed out, which is why the
    // next list receives this very address.
    EXPECT_EQ(pool8.back().data(), first);
    for (const T& slot : pool8.back()) EXPECT_EQ(slot, T{});

    SharedList<T> next;
    next.Add({5, 5});
    EXPECT_EQ(Probe<T>::Data(next), first);
    EXPECT_EQ(Probe<T>::Pool(8).size(), pooled8);
}

TEST(SharedListTest, BeyondTheLargestClassBuffersAreExactAndNeverPooled) {
    using T = Cell<2>;
    SharedList<T> list;
    for (int i = 0; i < 256; ++i) list.Add({i, 0});
    const T* buffer256 = Probe<T>::Data(list);
    // Filling up to 256 passes through each smaller class once, and every step leaves its old
    // buffer behind. The 256 buffer is still in use, so its pool is empty.
    for (int size : {8, 16, 32, 64, 128}) EXPECT_EQ(Probe<T>::Pool(size).size(), 1u) << size;
    EXPECT_TRUE(Probe<T>::Pool(256).empty());

    list.Add({256, 0});
    EXPECT_EQ(Probe<T>::Capacity(list), 512);
    ASSERT_EQ(Probe<T>::Pool(256).size(), 1u);
    EXPECT_EQ(Probe<T>::Pool(256).back().data(), buffer256);
    for (const T& slot : Probe<T>::Pool(256).back()) EXPECT_EQ(slot, T{});

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Probe<T>::Data(list), nullptr);
    EXPECT_EQ(Probe<T>::Pool(256).size(), 1u);  // the 512 array was released, not pooled

    // Past 512 capacities keep doubling exactly.
    for (int i = 0; i < 513; ++i) list.Add({i, 1});
    // 513 elements no longer fit 512, so the capacity doubles once more to 1024.
    EXPECT_EQ(Probe<T>::Capacity(list), 1024);
    EXPECT_EQ(list.Item(512), (T{512, 1}));
}

TEST(SharedListTest, ClearAndPutListReturnTheBufferAndTheListItself) {
    using T = Cell<3>;
    SharedList<T>* p = SharedList<T>::GetList();
    p->Add({1, 2});
    const T* buffer = Probe<T>::Data(*p);
    // PutList gives back two things: the buffer goes to the pool of its class, and the list object
    // waits for the next GetList. The pointer must not be used after this until GetList returns it
    // again.
    SharedList<T>::PutList(p);
    EXPECT_EQ(Probe<T>::Pool(8).back().data(), buffer);

    SharedList<T>* again = SharedList<T>::GetList();
    EXPECT_EQ(again, p);
    EXPECT_EQ(again->Count(), 0);
    EXPECT_EQ(Probe<T>::Data(*again), nullptr);

    // After Clear the next Add takes a pooled 8-element array again.
    again->Add({3, 4});
    EXPECT_EQ(Probe<T>::Data(*again), buffer);
    again->Clear();
    EXPECT_EQ(again->Count(), 0);
    again->Add({5, 6});
    EXPECT_EQ(Probe<T>::Data(*again), buffer);
    EXPECT_EQ(again->Item(0), (T{5, 6}));
    EXPECT_EQ(again->Item(1), T{});
    SharedList<T>::PutList(again);
}

TEST(SharedListTest, RemoveTakesOnlyTheFirstEqualElement) {
    struct Tagged {
        int key = 0;
        char tag = 0;
        // Equality looks at the key alone, so the tag reveals which of two equal elements was
        // removed.
        bool operator==(const Tagged& o) const { return key == o.key; }
    };
    SharedList<Tagged> l;
    l.Add({3, 'a'});
    l.Add({1, 'x'});
    l.Add({3, 'b'});
    EXPECT_TRUE(l.Remove({3, 0}));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Item(0).tag, 'x');
    EXPECT_EQ(l.Item(1).tag, 'b');
    EXPECT_TRUE(l.Contains({3, 0}));
    EXPECT_FALSE(l.Remove({4, 0}));
    EXPECT_TRUE(l.ContainsComparer({0, 'b'}, [](const Tagged& e, const Tagged& item) { return e.tag == item.tag; }));
    EXPECT_FALSE(l.ContainsComparer({0, 'a'}, [](const Tagged& e, const Tagged& item) { return e.tag == item.tag; }));
}

struct Keyed {
    int key = 0;
    int order = 0;
    // Compares both fields, so two elements with the same key in the wrong order make the lists
    // differ.
    bool operator==(const Keyed&) const = default;
};

// The subtraction gives the right sign as long as it cannot overflow; the keys in these tests stay
// between 0 and 39.
int ByKey(const Keyed& a, const Keyed& b) { return a.key - b.key; }

TEST(SharedListTest, SortIsStable) {
    SharedList<Keyed> l;
    for (Keyed k : {Keyed{3, 0}, Keyed{1, 1}, Keyed{3, 2}, Keyed{2, 3}}) l.Add(k);
    l.Sort(ByKey);
    EXPECT_EQ(Items(l), (std::vector<Keyed>{{1, 1}, {2, 3}, {3, 0}, {3, 2}}));

    // Against the standard stable sort on many shapes: sorted, reversed, few keys, random.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        // The round number selects length and shape. Round 7 has 7 elements and one possible key,
        // so all are equal and any exchange shows; round 41 has a single element, and lengths run
        // from 0 to 39.
        const int n = round % 40;
        const int keys = 1 + round % 7;
        std::vector<Keyed> input;
        for (int i = 0; i < n; ++i) {
            int key = static_cast<int>(rng() % static_cast<unsigned>(keys));
            if (round % 5 == 0) key = i;
            if (round % 5 == 1) key = n - i;
            input.push_back({key, i});
        }
        SharedList<Keyed> list;
        for (const Keyed& k : input) list.Add(k);
        list.Sort(ByKey);
        // Compares with the standard algorithm on the same input, whose order field records the
        // original position.
        std::stable_sort(input.begin(), input.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        ASSERT_EQ(Items(list), input) << "round " << round;
    }
}

TEST(SharedListTest, SortingZeroOrOneElementCallsNoComparer) {
    int calls = 0;
    auto counting = [&calls](int a, int b) {
        ++calls;
        return a - b;
    };
    SharedList<int> l;
    l.Sort(counting);
    l.Add(1);
    l.Sort(counting);
    EXPECT_EQ(calls, 0);
    l.Add(0);
    l.Sort(counting);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Items(l), (std::vector<int>{0, 1}));
}

}  // namespace
