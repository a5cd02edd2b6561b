/*
 * Checks number texts, two-piece text comparison, component lookup and map reads against fixed
 * expected results. Two of the tests also count allocations: the number texts and repeated
 * component lookups must make none. The lookups share one static component list, so the test also
 * checks that it is empty again after hits and misses alike. The probe classes give the lookups a
 * base type, a type derived from it and a type that no object carries.
 */
#include "app/GCOptimize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/AllocationCounter.h"

namespace {

using quillon::GCOptimize;
using quillon::ShortcutExtensionsDict10;

class GCOptimizeProbe : public engine::Behaviour {
    ENGINE_TYPE(GCOptimizeProbe, engine::Behaviour, "Tests")
};
// Added to an object in place of its base, so that a lookup by the base type has to follow the
// type chain.
class GCOptimizeDerivedProbe : public GCOptimizeProbe {
    ENGINE_TYPE(GCOptimizeDerivedProbe, GCOptimizeProbe, "Tests")
};
// Not added to any object here, so a lookup of it takes the miss path.
class GCOptimizeMissing : public engine::Behaviour {
    ENGINE_TYPE(GCOptimizeMissing, engine::Behaviour, "Tests")
};

TEST(GCOptimizeTest, IntToStringGivesFullDecimalTexts) {
    // 100 and 101 lie on either side of the cache's end. The smallest value has no positive
    // counterpart in 32 bits, so negating it first would overflow.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {100, "100"},
        {101, "101"},
        {-1, "-1"},
        {-100, "-100"},
        {123456, "123456"},
        {std::numeric_limits<int32_t>::max(), "2147483647"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(GCOptimize::X_IntToString(value), expected) << value;
    // A sign and ten digits: the longest text a 32-bit value can give.
    EXPECT_EQ(GCOptimize::X_IntToString(std::numeric_limits<int32_t>::min()).size(), 11u);
    EXPECT_EQ(GCOptimize::X_SByteToString(-128), "-128");
    EXPECT_EQ(GCOptimize::X_ByteToString(255), "255");
    EXPECT_EQ(GCOptimize::X_ShortToString(-32768), "-32768");
    EXPECT_EQ(GCOptimize::X_UShortToString(65535), "65535");
}

TEST(GCOptimizeTest, SmallNumbersComeFromOneCache) {
    // Comparing addresses, not texts, shows that the call hands out the cache's own element and no
    // copy.
    EXPECT_EQ(&GCOptimize::CachedNumber(0), &GCOptimize::numberCache()[0]);
    EXPECT_EQ(&GCOptimize::CachedNumber(100), &GCOptimize::numberCache()[100]);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(GCOptimize::CachedNumber(i), std::to_string(i));
    for (int v : {-1, 101, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(GCOptimize::CachedNumber(v), std::to_string(v)) << "outside the cache: the formatted text";
    }
    // Every 32-bit text fits a short string: no call allocates.
    testsupport::AllocationCounter counter;
    // Summing the sizes uses each result and lets the total be checked after the count: 1 + 3 + 3
    // + 2 + 11 = 20.
    size_t total = 0;
    for (int32_t v : {0, 100, 101, -1, std::numeric_limits<int32_t>::min()}) total += GCOptimize::X_IntToString(v).size();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(total, 1u + 3 + 3 + 2 + 11);
}

TEST(GCOptimizeTest, StringCompareMatchesTwoPieceTexts) {
    struct Case {
        const char* source;
        const char* target;
        int count;
        const char* extra;
        int extraCount;
        bool expected;
    };
    // The source must equal the first count characters of target followed by the first extraCount
    // of extra. In the first case 2 of "abXY" give "ab" and 2 of "cdZ" give "cd", which together
    // make "abcd"; the rest of both is ignored.
    const Case cases[] = {
        {"abcd", "abXY", 2, "cdZ", 2, true},
        {"abcd", "ab", 2, "c", 1, false},  // 4 characters are not 3
        {"", "", 0, "", 0, true},
        {"", "a", 1, "", 0, false},
        {"", "x", 0, "y", 0, true},
        {"ab", "ab", 2, "", 0, true},
        {"ab", "aB", 2, "", 0, false},  // case-sensitive
        {"ab", "", 0, "ab", 2, false},   // the target part must not be empty
        {"abc", "abc", 2, "d", 1, false},
        {"abc", "ab", 3, "", 0, false},  // a count past the target
        {"abc", "a", 1, "b", 2, false},  // an extra count past the extra
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GCOptimize::StringCompare(c.source, c.target, c.count, c.extra, c.extraCount), c.expected)
            << c.source << " / " << c.target << "," << c.count << " / " << c.extra << "," << c.extraCount;
    }
    // The UTF-16 overload follows the same rule, counted in its own units.
    EXPECT_TRUE(GCOptimize::StringCompare(u"abcd", u"abXY", 2, u"cdZ", 2));
    EXPECT_FALSE(GCOptimize::StringCompare(u"abcd", u"ab", 2, u"c", 1));
}

TEST(GCOptimizeTest, GetComponentLeavesTheSharedListEmpty) {
    engine::Player player;
    auto* go = engine::GameObject::Create("holder");
    auto* derived = go->AddComponent<GCOptimizeDerivedProbe>();
    // A plain behaviour on a second object, which must not pass for a probe.
    auto* other = engine::GameObject::Create("other")->AddComponent<engine::Behaviour>();

    EXPECT_EQ(GCOptimize::X_GetComponent(go, GCOptimizeProbe::StaticType()), derived);
    EXPECT_EQ(GCOptimize::X_GetComponent<GCOptimizeProbe>(go), derived);
    EXPECT_EQ(GCOptimize::X_GetComponent<GCOptimizeDerivedProbe>(static_cast<engine::Component*>(derived)), derived);
    EXPECT_TRUE(GCOptimize::cacheComponents().empty());
    EXPECT_EQ(GCOptimize::X_GetComponent<GCOptimizeMissing>(go), nullptr);
    EXPECT_EQ(GCOptimize::X_GetComponent<GCOptimizeProbe>(other), nullptr);
    EXPECT_EQ(GCOptimize::X_GetComponent<GCOptimizeProbe>(static_cast<const engine::GameObject*>(nullptr)), nullptr);
    EXPECT_TRUE(GCOptimize::cacheComponents().empty());

    // The non-matching component comes first, so the lookup has to go past it.
    const std::vector<engine::Component*> list{other, derived};
    EXPECT_EQ(GCOptimize::X_GetComponent<GCOptimizeProbe>(list), derived);

    // Counting starts after the lookups above, so storage that they made the shared list grow is
    // not counted. Hits and misses must both reuse it.
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(GCOptimize::X_GetComponent<GCOptimizeProbe>(go), nullptr);
        EXPECT_EQ(GCOptimize::X_GetComponent<GCOptimizeMissing>(go), nullptr);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(GCOptimizeTest, MapReadsGiveDefaults) {
    const std::unordered_map<int, int> ints{{1, 10}};
    EXPECT_EQ(GCOptimize::X_TryGetValue(ints, 1), 10);
    // A missing key reads as the value type's default, 0 for a number and null for a pointer, and
    // the const map shows that nothing is inserted.
    EXPECT_EQ(GCOptimize::X_TryGetValue(ints, 2), 0);
    int object = 0;
    const std::map<int, int*> objects{{1, &object}};
    EXPECT_EQ(GCOptimize::X_TryGetValue(objects, 1), &object);
    EXPECT_EQ(GCOptimize::X_TryGetValue(objects, 2), nullptr);
    EXPECT_EQ(ShortcutExtensionsDict10::TryGetValue(objects, 2), nullptr);

    const std::map<std::string, std::string> texts{{"a", "12"}, {"b", "x1"}};
    EXPECT_EQ(GCOptimize::X_TryGetInt(texts, std::string("a")), 12);
    EXPECT_EQ(GCOptimize::X_TryGetInt(texts, std::string("missing")), 0);
    // A missing key gives 0, but a text that is present and does not start with a number throws.
    EXPECT_THROW(GCOptimize::X_TryGetInt(texts, std::string("b")), std::invalid_argument);
}

}  // namespace
