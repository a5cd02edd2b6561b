// Random player names made of randomly chosen cells of the name table ("en/player_name").
// The short form, `Get1`, joins a first part (row 0 for boys, row 1 for girls) and a
// second part (row 2) with a point; it is what the scripts reach. The long form, `Get`,
// joins two or three parts by one of four patterns with fixed weights, over a table of
// seven rows (row 0 shared, rows 1 to 3 boys, 4 to 6 girls).
//
// Every call seeds a generator of its own from the device clock, so two calls within one
// clock tick give the same name; the names take no part in a level's replay. Used only
// through the static operations; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "data/Table.h"
#include "engine/Behaviour.h"
#include "engine/SystemClock.h"

namespace quillon {

class TidyAutoNamed : public engine::Behaviour {
    ENGINE_TYPE(TidyAutoNamed, engine::Behaviour, "")
public:
    // The pattern weights of the long form, for nm_0 to nm_3; the first is what the
    // others leave up to 100.
    static constexpr std::array<int, 4> kPatternWeights = {15, 5, 40, 40};

    // The short name; "" without a name table. A row it needs that is missing, or a table
    // without columns, throws std::out_of_range.
    static std::string Get1(bool isBoy);
    // The long name; "" without a name table; throws as Get1 does.
    static std::string Get(bool isBoy);
    // Whether there is no name table.
    static bool IsNull();

    // The seed of a draw made at `now`: the count of 100-nanosecond ticks since the start
    // of year 1, its low and high 32-bit halves combined by OR.
    static uint32_t Seed(engine::SystemClock::WallTime now);
    // Forgets the table, so that the next use loads it again (tests).
    static void Unload();

    // The working state of one call.
    class AutoNamed {
    public:
        using AutoNamedMaker = std::string (AutoNamed::*)();

        AutoNamed(const Zuzud::Sheet::Table& table, int offset);

        // A cell of row `row`: the next value modulo the number of columns.
        std::string Draw(int row);
        // The pattern of the next value modulo 100, by the thresholds.
        std::string Generate();

        // Each pattern draws its parts in the order they are joined.
        std::string nm_0();
        std::string nm_1();
        std::string nm_2();
        std::string nm_3();
        std::string nm_4();

        const Zuzud::Sheet::Table& m_na;
        std::array<int, 4> m_prob{};
        // Values from 1 to 2^31 - 2.
        std::minstd_rand m_rand;
        std::array<AutoNamedMaker, 4> m_gen{&AutoNamed::nm_0, &AutoNamed::nm_1, &AutoNamed::nm_2, &AutoNamed::nm_3};
        int genderOffset = 0;
    };

private:
    // The table, loaded on first use and kept; null when there is none.
    static const Zuzud::Sheet::Table* NameTable();

    static inline bool sLoaded = false;
};

}  // namespace quillon
