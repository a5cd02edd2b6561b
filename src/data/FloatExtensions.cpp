#include "data/FloatExtensions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillon {
namespace {

// Fractional digits that hold any float exactly (the smallest one, 2^-149, needs 149).
constexpr int kExactDigits = 150;
// Integer digits of the largest float (about 3.4e38), and one more for a carry.
constexpr int kIntegerDigits = 40;

int Decimals(std::string_view format) {
    if (format.size() < 2 || (format[0] != 'N' && format[0] != 'n')) return 2;
    int n = 0;
    for (char c : format.substr(1)) {
        if (c < '0' || c > '9') return 2;
        n = n * 10 + (c - '0');
        if (n > FloatExtensions::cMaxDecimals) return FloatExtensions::cMaxDecimals;
    }
    return n;
}

}  // namespace

std::string FloatExtensions::ToDotSeparated(float value, std::string_view format) {
    std::string out;
    AppendDotSeparated(out, value, Decimals(format));
    return out;
}

void FloatExtensions::AppendDotSeparated(std::string& out, float value, int decimals) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-\u221e" : "\u221e";
        return;
    }
    decimals = std::clamp(decimals, 0, cMaxDecimals);
    // The exact decimal expansion of the float; the rounding below is then done on digits.
    char exact[kIntegerDigits + 1 + kExactDigits + 8];
    const auto [end, ec] = std::to_chars(exact, exact + sizeof exact, std::fabs(static_cast<double>(value)),
                                         std::chars_format::fixed, kExactDigits);
    if (ec != std::errc()) return;
    const std::string_view text(exact, static_cast<size_t>(end - exact));
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = text.substr(dot + 1);

    // digits[0] is room for a carry out of the first digit.
    char digits[1 + kIntegerDigits + cMaxDecimals];
    size_t n = 0;
    digits[n++] = '0';
    for (char c : whole) digits[n++] = c;
    for (int i = 0; i < decimals; ++i) digits[n++] = fraction[static_cast<size_t>(i)];
    if (fraction[static_cast<size_t>(decimals)] >= '5') {
        for (size_t i = n; i-- > 0;) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
    }
    const size_t wholeEnd = n - static_cast<size_t>(decimals);
    size_t first = digits[0] == '0' ? 1 : 0;
    // Leading zeros of the integer part go, its last digit stays.
    while (first + 1 < wholeEnd && digits[first] == '0') ++first;
    const bool zero = std::all_of(digits, digits + n, [](char c) { return c == '0'; });
    if (value < 0 && !zero) out += '-';
    for (size_t i = first; i < wholeEnd; ++i) {
        if (i > first && (wholeEnd - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    if (decimals > 0) {
        out += '.';
        out.append(digits + wholeEnd, static_cast<size_t>(decimals));
    }
}

}  // namespace quillon
