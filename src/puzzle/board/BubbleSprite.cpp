/*
 * Turns cell kinds, colour indexes and map levels into sprite names, booster names and sample
 * cells, using the constant tables of the class. Kind and level lookups share one binary search,
 * whose sorted order is checked while compiling. A miss never throws: it gives an empty view, the
 * number as text or a cell of kind −1, and only Name logs an error.
 */
#include "puzzle/board/BubbleSprite.h"

#include <algorithm>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"

namespace quillon {
namespace {

constexpr int32_t kNoKind = -1;
constexpr int32_t kTwoColorLevel = 51;
constexpr int32_t kTwoColorGreenRed = 11;  // green first, red second
constexpr int32_t kBottleLevel = 11;
constexpr int32_t kBottleColor = 1;

// Lookups search by binary search.
constexpr auto kFirst = [](const auto& entry) { return entry.first; };
// An entry out of order stops the build. Equal keys would pass, and the search would then find the
// first of them.
static_assert(std::ranges::is_sorted(BubbleSprite::mBubbleTypeName, {}, kFirst));
static_assert(std::ranges::is_sorted(BubbleSprite::mLevelTypeSpec, {}, kFirst));

// The entry of `key` in a table sorted by its first member.
template <class Table>
auto FindSorted(const Table& table, int32_t key) {
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const auto& entry, int32_t value) { return entry.first < value; });
    // The search stops at the first key not below the wanted one, so level 5 lands on the entry
    // for 11 and needs this equality test to count as missing.
    return it != table.end() && it->first == key ? it : table.end();
}

}  // namespace

std::string_view BubbleSprite::GetUri(int32_t t) {
    auto it = FindSorted(mBubbleTypeName, t);
    return it == mBubbleTypeName.end() ? std::string_view() : it->second;
}

std::string_view BubbleSprite::Name(std::span<const std::string_view> table, int32_t index, int32_t c) {
    if (index >= 0 && static_cast<size_t>(index) < table.size()) return table[static_cast<size_t>(index)];
    FWDebugUtil::LogError("bubble color is not match - {0}", c);
    return {};
}

std::string BubbleSprite::GetItemTypeName(int32_t t) {
    // A plain scan, since this table is not sorted: its kinds run 12, 7, 8.
    for (const KindName& item : mItemTypeName) {
        if (item.first == t) return std::string(item.second);
    }
    return GCOptimize::X_IntToString(t);
}

std::shared_ptr<BubbleData::Bubble> BubbleSprite::GetBubble(int32_t levelIndex) {
    auto bubble = std::make_shared<BubbleData::Bubble>();
    auto it = FindSorted(mLevelTypeSpec, levelIndex);
    if (it == mLevelTypeSpec.end()) {
        bubble->t = kNoKind;
        return bubble;
    }
    bubble->t = it->second;
    // Level 51 introduces the kind Normal, which says nothing about colour, so the colour is set
    // here.
    if (levelIndex == kTwoColorLevel) bubble->c = kTwoColorGreenRed;
    if (levelIndex == kBottleLevel) bubble->c = kBottleColor;
    return bubble;
}

}  // namespace quillon
