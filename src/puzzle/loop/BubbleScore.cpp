#include "puzzle/loop/BubbleScore.h"

#include <algorithm>
#include <span>

namespace quillon {
namespace {

// A few dozen entries: a walk beats a hash, and the tables keep their order.
int32_t PointsOf(std::span<const BubbleScore::Entry> table, int32_t t) {
    auto it = std::find_if(table.begin(), table.end(), [t](const BubbleScore::Entry& e) { return e.first == t; });
    return it == table.end() ? 0 : it->second;
}

}  // namespace

int32_t BubbleScore::GetMatchScore(int32_t t) { return PointsOf(matchScore, t); }

int32_t BubbleScore::GetDropScore(int32_t t) { return PointsOf(dropScore, t); }

}  // namespace quillon
