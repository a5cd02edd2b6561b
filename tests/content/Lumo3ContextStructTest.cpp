#include "content/Lumo3ContextStruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/AssetNameComparer.h"

namespace quillon {
namespace {

// Byte-by-byte forms of the comparer's rules, to hold the word-wise code against.
int SlowCompare(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const auto x = static_cast<uint8_t>(AssetNameComparer::Upper(a[i]));
        const auto y = static_cast<uint8_t>(AssetNameComparer::Upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Names of 1..24 bytes from an alphabet that folds ('a', 'Z'), sits between the cases
// ('_', '`') or is not ASCII.
std::string RandomName(std::mt19937& rng) {
    static const char kAlphabet[] = "aAbBzZ_`/09.\xC3\xA9";
    const size_t length = 1 + rng() % 24;
    std::string name;
    for (size_t i = 0; i < length; ++i) name += kAlphabet[rng() % (sizeof kAlphabet - 1)];
    return name;
}

TEST(Lumo3ContextStructTest, ComparerMatchesTheByteRuleAtEveryTailLength) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::string a = RandomName(rng);
        // Often a close relative: a prefix, a case change or one byte off.
        std::string b = a;
        switch (rng() % 4) {
            case 0: b = RandomName(rng); break;
            case 1: b.resize(rng() % (b.size() + 1)); break;
            case 2: std::transform(b.begin(), b.end(), b.begin(), [](char c) { return AssetNameComparer::Upper(c); }); break;
            case 3: b[rng() % b.size()] ^= 1; break;
        }
        const int expected = SlowCompare(a, b);
        ASSERT_EQ(AssetNameComparer::Compare(a, b), expected) << a << " / " << b;
        ASSERT_EQ(AssetNameComparer::Equals(a, b), expected == 0) << a << " / " << b;
        if (expected == 0) {
            ASSERT_EQ(AssetNameComparer::Hash(a), AssetNameComparer::Hash(b)) << a << " / " << b;
        }
        ASSERT_EQ(AssetNameComparer::IsAscii(a), std::all_of(a.begin(), a.end(), [](char c) { return c >= 0; }));
    }
}

// Whether the entries come in a few ascending runs (merged) or in none (sorted), the
// result is the comparer's order.
TEST(Lumo3ContextStructTest, SortedEntriesFollowTheComparer) {
    std::mt19937 rng(11);
    for (const size_t runs : {size_t{1}, size_t{3}, size_t{19}, size_t{0}}) {
        SCOPED_TRACE(runs);
        std::vector<std::string> names;
        if (runs == 0) {
            for (int i = 0; i < 3000; ++i) names.push_back(RandomName(rng));
        } else {
            for (size_t r = 0; r < runs; ++r) {
                std::vector<std::string> run;
                for (int i = 0; i < 200; ++i) run.push_back("r" + std::to_string(r % 5) + "/" + RandomName(rng));
                std::sort(run.begin(), run.end(), AssetNameComparer());
                names.insert(names.end(), run.begin(), run.end());
            }
        }
        Lumo3AssetInfoMap map(names.size());
        for (const std::string& name : names) map.try_emplace(std::make_shared<Lumo3AssetInfo>(name));
        const auto sorted = Lumo3ContextStruct::SortedEntries(map);
        ASSERT_EQ(sorted->size(), map.size());
        for (size_t i = 1; i < sorted->size(); ++i) {
            ASSERT_LT(SlowCompare((*sorted)[i - 1]->name, (*sorted)[i]->name), 0)
                << (*sorted)[i - 1]->name << " / " << (*sorted)[i]->name;
        }
    }
    EXPECT_TRUE(Lumo3ContextStruct::SortedEntries(Lumo3AssetInfoMap())->empty());
}

}  // namespace
}  // namespace quillon
