/*
 * Checks the typed vector lists: reads outside the current size give a zero vector, and writes
 * there change nothing. The size decides this, not the block behind it, so values left over from a
 * longer list must not show through.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/RawListBase.h"
#include "app/RawListVector2.h"
#include "app/RawListVector3.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using quillon::RawListVector2;
using quillon::RawListVector3;

TEST(RawListBaseTest, ReadsAndWritesOutsideTheListAreHarmless) {
    RawListVector3 l;
    EXPECT_EQ(l.Item(0), Vector3{});
    l.Add({1, 2, 3});
    l.Add({4, 5, 6});
    EXPECT_EQ(l.size(), 2);
    EXPECT_EQ(l.Item(1), (Vector3{4, 5, 6}));
    EXPECT_EQ(l.Item(-1), Vector3{});
    EXPECT_EQ(l.Item(2), Vector3{});
    l.Item(2, {9, 9, 9});
    l.Item(-1, {9, 9, 9});
    EXPECT_EQ(l.size(), 2);
    l.Item(0, {7, 8, 9});
    EXPECT_EQ(l[0], (Vector3{7, 8, 9}));

    l.AddX(1, 0.5f);
    l.AddX(2, 100.0f);
    // Only the first AddX hits an element, turning 4 into 4.5. The 100s would stand out if an
    // index check let them in.
    l.AddX(-1, 100.0f);
    EXPECT_EQ(l.Item(1), (Vector3{4.5f, 5, 6}));

    // A read of a slot past the size but inside the block is still zero.
    l.Reset(1);
    EXPECT_EQ(l.Item(1), Vector3{});
}

TEST(RawListBaseTest, ResetFromListsAndSpans) {
    RawListVector2 a;
    for (int i = 0; i < 40; ++i) a.Add({static_cast<float>(i), -static_cast<float>(i)});
    RawListVector2 b;
    b.Reset(a);
    ASSERT_EQ(b.size(), 40);
    EXPECT_EQ(b.Item(39), (Vector2{39, -39}));

    const std::vector<Vector2> growable{{1, 1}, {2, 2}, {3, 3}};
    b.Reset(std::span<const Vector2>(growable.data(), 2));  // the elements in use only
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b.Item(1), (Vector2{2, 2}));
    // Slot 2 held {2, -2} after the copy of 40 elements and {3, 3} stands next in the source
    // vector, so a zero shows that neither leaks through.
    EXPECT_EQ(b.Item(2), Vector2{});

    b.AddX(0, 1.0f);
    EXPECT_EQ(b.Item(0), (Vector2{2, 1}));
    b.Clear();
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(RawListVector2::valueSize, 8);
    EXPECT_EQ(RawListVector3::valueSize, 12);
}

}  // namespace
