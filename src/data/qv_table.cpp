/*
 * Cuts one line out of a byte buffer; `start` plus the size of the result is where the next line
 * begins.
 */
#include "data/qv_table.h"

#include <algorithm>

namespace quillon {

std::optional<std::vector<uint8_t>> qv_table::readLine(std::span<const uint8_t> dat, int start) {
    if (start < 0 || static_cast<size_t>(start) >= dat.size()) return std::nullopt;
    const auto first = dat.begin() + start;
    auto last = std::find(first, dat.end(), _n);
    if (last != dat.end()) ++last;
    return std::vector<uint8_t>(first, last);
}

}  // namespace quillon
