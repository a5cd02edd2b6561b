// The address of one board cell: a column and a row (rows count downward from 0 at the
// top). A small value copied everywhere and kept in pooled point lists. Its distances
// and directions are plain index arithmetic on column and row numbers, not steps on
// the hexagonal lattice (those are the lattice's neighbour queries).
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

class BlockPoint {
public:
    enum class CardinalDirection : int32_t { None = -1, N = 0, NE = 1, E = 2, SE = 3, S = 4, SW = 5, W = 6, NW = 7 };

    static const BlockPoint Empty;  // (0, 0)

    constexpr BlockPoint() = default;
    constexpr BlockPoint(int32_t X, int32_t Y) : x(X), y(Y) {}
    // Each coordinate clamped to [Min, Max], tested against Max first, so with Min > Max
    // a value above Max becomes Max.
    constexpr BlockPoint(int32_t X, int32_t Y, int32_t Min, int32_t Max)
        : x(Clamp(X, Min, Max)), y(Clamp(Y, Min, Max)) {}

    constexpr int32_t X() const { return x; }
    constexpr int32_t Y() const { return y; }
    void set_X(int32_t value) { x = value; }
    void set_Y(int32_t value) { y = value; }

    void Set(const BlockPoint& P2) { *this = P2; }
    void Set(int32_t X, int32_t Y) {
        x = X;
        y = Y;
    }
    // Becomes P1 − P2, coordinate by coordinate.
    void SetFromOffset(const BlockPoint& P1, const BlockPoint& P2);
    // Becomes P1 − P2, each coordinate clamped as by the clamping constructor.
    void SetFromOffset(const BlockPoint& P1, const BlockPoint& P2, int32_t Min, int32_t Max);

    friend BlockPoint operator-(const BlockPoint& P1, const BlockPoint& P2);
    friend constexpr bool operator==(const BlockPoint& a, const BlockPoint& b) { return a.x == b.x && a.y == b.y; }

    bool Equals(const BlockPoint& P2) const { return *this == P2; }
    // False for none.
    bool Equals(const BlockPoint* P2) const { return P2 != nullptr && *this == *P2; }
    // == as a function, the comparer for a pooled list's search.
    static bool EqualityCompareFunc(const BlockPoint& a, const BlockPoint& b) { return a == b; }

    // x XOR y: (3, 3) and (0, 0) share a hash.
    int32_t GetHashCode() const { return x ^ y; }
    // "[x,y]".
    std::string ToString() const;

    float DistanceTo(const BlockPoint& P2) const;
    // The heading of (x − P2.x, y − P2.y) with each part clamped to −1..1; `None` for
    // the point itself.
    CardinalDirection DirectionTo(const BlockPoint& P2) const;
    // One step along a row or a column; diagonal steps are not adjacent.
    bool Adjacent(const BlockPoint& P2) const { return DistanceTo(P2) == 1.0f; }

    int32_t x = 0;
    int32_t y = 0;

private:
    // Wide, so that a difference of two coordinates is clamped before it is narrowed.
    static constexpr int32_t Clamp(int64_t value, int32_t Min, int32_t Max) {
        return value > Max ? Max : (value < Min ? Min : static_cast<int32_t>(value));
    }
};

inline constexpr BlockPoint BlockPoint::Empty{};

}  // namespace quillon
