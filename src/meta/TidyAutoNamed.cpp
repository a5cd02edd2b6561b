/*
 * Builds a name by drawing random cells from the rows of one shared table and joining them. Get1
 * and Get fetch the table through NameTable, then set up an AutoNamed that lives for the one call
 * and carries the generator and the row offset for the gender. Get must also fill the thresholds
 * before it calls Generate, which picks a pattern by them.
 */
#include "meta/TidyAutoNamed.h"

#include <chrono>
#include <stdexcept>

#include "data/mb_autoname_sp.h"

namespace quillon {

using Zuzud::Sheet::Table;

// The flag records that loading was tried, so a null result stays null without another attempt
// until Unload clears it.
const Table* TidyAutoNamed::NameTable() {
    if (!sLoaded) {
        mb_autoname_sp::init();
        sLoaded = true;
    }
    return mb_autoname_sp::m_na.get();
}

void TidyAutoNamed::Unload() {
    sLoaded = false;
    mb_autoname_sp::m_na.reset();
}

bool TidyAutoNamed::IsNull() { return NameTable() == nullptr; }

uint32_t TidyAutoNamed::Seed(engine::SystemClock::WallTime now) {
    using namespace std::chrono;
    using Ticks = duration<int64_t, std::ratio<1, 10000000>>;
    const auto ticks = static_cast<uint64_t>(duration_cast<Ticks>(now - local_days{year{1} / January / 1}).count());
    return static_cast<uint32_t>(ticks) | static_cast<uint32_t>(ticks >> 32);
}

TidyAutoNamed::AutoNamed::AutoNamed(const Zuzud::Sheet::Table& table, int offset)
    : m_na(table), m_rand(Seed(engine::SystemClock::LocalNow())), genderOffset(offset) {}

std::string TidyAutoNamed::AutoNamed::Draw(int row) {
    // A missing row throws, while an empty cell merely adds nothing to the name.
    const Zuzud::Sheet::Line* line = m_na[row];
    if (!line) throw std::out_of_range("player name table: no row " + std::to_string(row));
    const int columns = m_na.Fields.Count();
    if (columns <= 0) throw std::out_of_range("player name table: no columns");
    const auto& cell = (*line)[static_cast<int>(m_rand() % static_cast<uint32_t>(columns))];
    return cell ? *cell : std::string();
}

std::string TidyAutoNamed::AutoNamed::Generate() {
    const auto r = static_cast<int>(m_rand() % 100);
    for (size_t i = 0; i < m_gen.size(); ++i) {
        // The thresholds fall from 85 through 80 and 40 to 0, so r = 82 fails the first, passes
        // the second and runs nm_1.
        if (r >= m_prob[i]) return (this->*m_gen[i])();
    }
    return (this->*m_gen.back())();
}

std::string TidyAutoNamed::AutoNamed::nm_0() {
    // Drawing into a variable first fixes the order of the two draws, which the operands of a
    // single + would leave open.
    std::string name = Draw(0);
    return name + Draw(genderOffset + 1);
}

std::string TidyAutoNamed::AutoNamed::nm_1() {
    std::string name = Draw(0);
    return name + Draw(genderOffset + 2);
}

std::string TidyAutoNamed::AutoNamed::nm_2() {
    std::string name = Draw(0);
    name += Draw(genderOffset);
    return name + Draw(genderOffset + 1);
}

std::string TidyAutoNamed::AutoNamed::nm_3() {
    std::string name = Draw(0);
    name += Draw(genderOffset + 1);
    return name + Draw(genderOffset + 1);
}

std::string TidyAutoNamed::AutoNamed::nm_4() {
    std::string name = Draw(genderOffset);
    name += '.';
    return name + Draw(2);
}

std::string TidyAutoNamed::Get1(bool isBoy) {
    const Zuzud::Sheet::Table* table = NameTable();
    if (!table) return {};
    AutoNamed named(*table, isBoy ? 0 : 1);
    return named.nm_4();
}

std::string TidyAutoNamed::Get(bool isBoy) {
    const Zuzud::Sheet::Table* table = NameTable();
    if (!table) return {};
    // The offset is the gender's first row: girls get 4, so nm_2 joins rows 0, 4 and 5.
    AutoNamed named(*table, isBoy ? 1 : 4);
    // Each threshold is the next one plus the next pattern's weight; the last is 0.
    for (int i = static_cast<int>(kPatternWeights.size()) - 2; i >= 0; --i) {
        named.m_prob[static_cast<size_t>(i)] =
            named.m_prob[static_cast<size_t>(i) + 1] + kPatternWeights[static_cast<size_t>(i) + 1];
    }
    return named.Generate();
}

}  // namespace quillon
