#include "puzzle/board/BlockPoint.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace quillon {
namespace {

// Differences are taken in 64 bits: two far-apart 32-bit coordinates overflow 32 bits.
int64_t Difference(int32_t a, int32_t b) { return static_cast<int64_t>(a) - static_cast<int64_t>(b); }

// Wraps to 32 bits, as the unchecked integer arithmetic of the stored points always did.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

int32_t Sign(int64_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

// Searched in this order; the index is the direction.
constexpr std::array<std::pair<int32_t, int32_t>, 8> kHeadings{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

}  // namespace

void BlockPoint::SetFromOffset(const BlockPoint& P1, const BlockPoint& P2) {
    x = Wrap(Difference(P1.x, P2.x));
    y = Wrap(Difference(P1.y, P2.y));
}

void BlockPoint::SetFromOffset(const BlockPoint& P1, const BlockPoint& P2, int32_t Min, int32_t Max) {
    x = Clamp(Difference(P1.x, P2.x), Min, Max);
    y = Clamp(Difference(P1.y, P2.y), Min, Max);
}

BlockPoint operator-(const BlockPoint& P1, const BlockPoint& P2) {
    BlockPoint result;
    result.SetFromOffset(P1, P2);
    return result;
}

std::string BlockPoint::ToString() const {
    std::string text = "[";
    text += std::to_string(x);
    text += ',';
    text += std::to_string(y);
    text += ']';
    return text;
}

float BlockPoint::DistanceTo(const BlockPoint& P2) const {
    // Unsigned: a square of two 32-bit coordinates' difference fits, a signed one may not.
    const auto dx = static_cast<uint64_t>(std::llabs(Difference(x, P2.x)));
    const auto dy = static_cast<uint64_t>(std::llabs(Difference(y, P2.y)));
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

BlockPoint::CardinalDirection BlockPoint::DirectionTo(const BlockPoint& P2) const {
    const std::pair<int32_t, int32_t> heading{Sign(Difference(x, P2.x)), Sign(Difference(y, P2.y))};
    for (size_t i = 0; i < kHeadings.size(); ++i) {
        if (kHeadings[i] == heading) return static_cast<CardinalDirection>(i);
    }
    return CardinalDirection::None;
}

}  // namespace quillon
