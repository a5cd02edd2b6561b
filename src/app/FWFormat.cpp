/*
 * Expands composite format strings such as "{0,8:N2}" and formats numbers by standard or custom
 * patterns. Append walks the format once, copies literal runs and hands each placeholder that has
 * a pattern to AppendNumber. There, fixed-point, percent and custom patterns go through Decimal: a
 * value becomes decimal digits, is rounded on those digits and is then split into integer and
 * fraction text. Rounding in decimal keeps binary fractions from tipping a half the wrong way.
 * Lengths are counted in UTF-16 units throughout, and malformed input ends in a FormatError.
 */
#include "app/FWFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillon {
namespace {

size_t Utf16Length(std::string_view s) {
    // Skips UTF-8 continuation bytes, so a two-byte letter counts 1 and a four-byte emoji counts
    // 2.
    size_t units = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++units;  // one unit per sequence start
        if (c >= 0xF0) ++units;           // four-byte forms need a surrogate pair
    }
    return units;
}

// A number as significant decimal digits: value = 0.digits x 10^point.
struct Decimal {
    std::string digits;  // no leading or trailing zeros; empty for zero
    int point = 0;       // digits before the decimal point
    bool negative = false;
};

// Integers keep every digit. Floating values are taken to 15 significant digits (7 for
// a float) before rounding, as the platform's number formatting does, so 0.285 rounds
// as 0.285 and not as the 0.28499... that the binary value holds.
Decimal ToDecimal(const FWArg& value) {
    Decimal d;
    char buf[64];
    if (value.kind() == FWArg::Kind::Int || value.kind() == FWArg::Kind::UInt) {
        uint64_t magnitude = value.asUInt();
        if (value.kind() == FWArg::Kind::Int && value.asInt() < 0) {
            d.negative = true;
            // Negated as unsigned, because the smallest 64-bit integer has no positive signed
            // counterpart.
            magnitude = 0 - static_cast<uint64_t>(value.asInt());
        }
        auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
        d.digits.assign(buf, r.ptr);
        // Taken before trailing zeros are dropped: 1200 ends as digits "12" with point 4, so its
        // size is not lost.
        d.point = static_cast<int>(d.digits.size());
    } else {
        const double v = value.asDouble();
        if (v == 0 || !std::isfinite(v)) return d;
        d.negative = v < 0;
        const int precision = value.kind() == FWArg::Kind::Float ? 7 : 15;
        // 0.285 prints as "2.85000000000000e-01". The digits become "285" and the exponent -1
        // gives point 0, which reads as 0.285.
        const int n = std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));  // "d.ddde+XX"
        std::string_view s(buf, n > 0 ? static_cast<size_t>(n) : 0);
        const size_t e = s.find('e');
        if (e == std::string_view::npos) return d;
        d.digits += s[0];
        if (e > 2) d.digits.append(s.substr(2, e - 2));
        int exponent = 0;
        // from_chars rejects a leading plus sign, so it is stepped over, while a minus is left for
        // it to read.
        std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
        d.point = exponent + 1;
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Zero carries no sign, so a minus is never printed in front of it.
    if (d.digits.empty()) d.negative = false;
    return d;
}

// Rounds to `decimals` places after the point, halves away from zero.
void Round(Decimal& d, int decimals) {
    // The number of digits that survive. For 0.285 at 2 places keep is 2, the next digit is 5, and
    // "28" becomes "29".
    const int keep = d.point + decimals;
    if (keep < 0) {
        // The first digit lies at least two places past the last one kept, so the value is too
        // small to round up: 0.004 at 1 place becomes 0.
        d.digits.clear();
    } else if (static_cast<int>(d.digits.size()) > keep) {
        const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
        d.digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
            // The carry ran through every kept digit, so a new leading 1 moves the point: 9.99 at
            // 1 place goes from "99" to "00" to "100" with point 2, which is 10.0. With keep at 0
            // the same branch turns 0.07 into 0.1.
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.point;
            } else {
                ++d.digits[static_cast<size_t>(i)];
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // A negative value that rounded away loses its sign, so -0.001 at 2 places prints "0.00".
    if (d.digits.empty()) d.negative = false;
}

// `value` x 10^shift rounded to `decimals` places, as integer digits ("0" for none) and
// exactly `decimals` fraction digits. True when the rounded value is below zero.
bool SplitFixed(const FWArg& value, int decimals, int shift, std::string& intPart, std::string& fracPart) {
    Decimal d = ToDecimal(value);
    // Multiplies by a power of ten without arithmetic on the value: 0.256 has point 0, and a shift
    // of 2 makes it 25.6.
    if (!d.digits.empty()) d.point += shift;
    Round(d, decimals);
    intPart.clear();
    fracPart.clear();
    for (int i = 0; i < d.point; ++i) {
        // Puts back zeros that were stripped: "12" with point 4 gives "1200".
        intPart += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
    }
    if (intPart.empty()) intPart = "0";
    for (int i = 0; i < decimals; ++i) {
        // Negative while still left of the first digit: 0.05 is "5" with point -1, so the places
        // read '0', then '5'.
        const int at = d.point + i;
        fracPart += at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(at)] : '0';
    }
    return d.negative;
}

void AppendGrouped(std::string& out, std::string_view digits) {
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes wherever a multiple of three digits remains: "1234567" gets one with 6 left
        // and one with 3 left, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
}

// Custom numeric patterns built of '0', '#', ',', '.', '%' and literal characters.
void AppendCustom(std::string& out, const FWArg& value, std::string_view pattern) {
    // The first pass over the pattern only counts placeholders and finds their span; the second
    // writes the literals and puts the number in place of that span. For 1234.5 and "#,##0.00" it
    // finds one integer zero, two fraction zeros and grouping, which gives "1,234.50".
    bool percent = false, grouping = false;
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool seenDot = false;
    size_t firstDigit = std::string_view::npos, lastDigit = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '0' || c == '#') {
            if (firstDigit == std::string_view::npos) firstDigit = i;
            lastDigit = i;
            if (seenDot) {
                (c == '0' ? fracZeros : fracHashes)++;
            } else if (c == '0') {
                ++intZeros;
            }
        } else if (c == '.') {
            // A pattern such as ".00" starts its span at the dot, so the dot is replaced with the
            // number and not printed twice.
            if (!seenDot && firstDigit == std::string_view::npos) firstDigit = i;
            seenDot = true;
            lastDigit = std::max(lastDigit, i);
        } else if (c == ',') {
            if (!seenDot) grouping = true;
        } else if (c == '%') {
            percent = true;
        }
    }
    std::string intPart, fracPart;
    // Rounds to all the fraction places the pattern allows; those marked '#' are then dropped
    // while they hold trailing zeros. With "0.0##", 1.5 yields "500", cut back to "5".
    const bool negative = SplitFixed(value, fracZeros + fracHashes, percent ? 2 : 0, intPart, fracPart);
    while (static_cast<int>(fracPart.size()) > fracZeros && !fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();
    // Leading zeros only as many as the pattern asks for.
    size_t nz = intPart.find_first_not_of('0');
    // Zero becomes empty here, so 0.5 prints ".5" under "#.##" but "0.5" under "0.##", where one
    // digit is padded back.
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
    while (static_cast<int>(intPart.size()) < intZeros) intPart.insert(intPart.begin(), '0');

    std::string number;
    if (negative) number += '-';
    if (grouping) AppendGrouped(number, intPart); else number += intPart;
    if (!fracPart.empty()) {
        number += '.';
        number += fracPart;
    }
    // Literal characters before and after the digit run stay where they stand.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (firstDigit != std::string_view::npos && i == firstDigit) {
            out += number;
            // Jumps to the end of the span; the loop's own increment then moves to the first
            // literal after it.
            i = lastDigit;
            continue;
        }
        const char c = pattern[i];
        if (c == ',' && firstDigit != std::string_view::npos && i > firstDigit && i < lastDigit) continue;
        out += c;
    }
    if (firstDigit == std::string_view::npos) out += number;
}

}  // namespace

void FWFormat::AppendNumber(std::string& out, const FWArg& value, std::string_view pattern) {
    // Texts, bools and nulls ignore the pattern and are inserted as they are.
    if (!value.isNumber()) {
        value.AppendTo(out);
        return;
    }
    if (pattern.empty()) {
        value.AppendTo(out);
        return;
    }
    const char kind = pattern[0];
    // One letter with at most two digits, such as "N" or "F2", is a standard specifier. Anything
    // else, "0.00" for example, is read as a custom pattern.
    const bool standard = pattern.size() <= 3 && std::isalpha(static_cast<unsigned char>(kind)) &&
                          pattern.find_first_not_of("0123456789", 1) == std::string_view::npos;
    if (!standard) {
        AppendCustom(out, value, pattern);
        return;
    }
    // -1 means no precision was given, which keeps it apart from an explicit 0 as in "F0".
    int precision = -1;
    if (pattern.size() > 1) std::from_chars(pattern.data() + 1, pattern.data() + pattern.size(), precision);
    std::string intPart, fracPart;
    switch (kind) {
        case 'D': case 'd': {
            if (value.isFloating()) throw FormatError("Format specifier was invalid.");
            std::string digits;
            value.AppendTo(digits);
            // The sign is set aside so that the zeros go after it and do not count it as a digit:
            // -5 with "D3" gives "-005".
            bool neg = !digits.empty() && digits[0] == '-';
            if (neg) digits.erase(0, 1);
            while (precision > 0 && static_cast<int>(digits.size()) < precision) digits.insert(digits.begin(), '0');
            if (neg) out += '-';
            out += digits;
            return;
        }
        case 'F': case 'f': case 'N': case 'n': {
            const int decimals = precision < 0 ? 2 : precision;
            if (SplitFixed(value, decimals, 0, intPart, fracPart)) out += '-';
            if (kind == 'N' || kind == 'n') AppendGrouped(out, intPart); else out += intPart;
            if (decimals > 0) {
                out += '.';
                out += fracPart;
            }
            return;
        }
        case 'P': case 'p': {
            const int decimals = precision < 0 ? 2 : precision;
            // The shift of 2 scales to percent on the decimal digits: 0.256 with "P1" gives "25.6
            // %".
            if (SplitFixed(value, decimals, 2, intPart, fracPart)) out += '-';
            AppendGrouped(out, intPart);
            if (decimals > 0) {
                out += '.';
                out += fracPart;
            }
            out += " %";
            return;
        }
        case 'X': case 'x': {
            if (value.isFloating()) throw FormatError("Format specifier was invalid.");
            char buf[24];
            // A negative integer shows its 64-bit two's complement, so -1 gives sixteen f digits
            // even if it was passed as a narrower type.
            const uint64_t u = value.kind() == FWArg::Kind::Int ? static_cast<uint64_t>(value.asInt()) : value.asUInt();
            auto r = std::to_chars(buf, buf + sizeof buf, u, 16);
            std::string digits(buf, r.ptr);
            if (kind == 'X') for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            while (precision > 0 && static_cast<int>(digits.size()) < precision) digits.insert(digits.begin(), '0');
            out += digits;
            return;
        }
        case 'G': case 'g':
            value.AppendTo(out);
            return;
        default:
            AppendCustom(out, value, pattern);
            return;
    }
}

// Appends as it parses, so a throw leaves the part already written in out; a caller that reuses
// the string has to clear it.
void FWFormat::Append(std::string& out, std::string_view format, std::span<const FWArg> args, size_t maxLength) {
    const size_t n = format.size();
    const bool limited = maxLength != std::string::npos;
    size_t units = 0;  // UTF-16 units written so far
    auto literal = [&](std::string_view text) {
        units += Utf16Length(text);
        // Checked before the append, so an overlong literal is never copied.
        if (limited && units > maxLength) throw FormatError("Capacity exceeds maximum capacity.");
        out.append(text);
    };
    for (size_t i = 0; i < n;) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                literal("}");
                i += 2;
                continue;
            }
            throw FormatError("Input string was not in a correct format.");
        }
        if (c != '{') {
            // Takes the whole run up to the next brace in one piece.
            const size_t next = format.find_first_of("{}", i);
            literal(format.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
            i = next == std::string_view::npos ? n : next;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            literal("{");
            i += 2;
            continue;
        }
        // {index[,alignment][:pattern]}
        size_t j = i + 1;
        size_t index = 0;
        bool digits = false;
        while (j < n && format[j] >= '0' && format[j] <= '9') {
            index = index * 10 + static_cast<size_t>(format[j] - '0');
            digits = true;
            // Tested after each digit, so a long row of digits is refused before index can
            // overflow. The alignment below is bounded in the same way.
            if (index > 1000000) throw FormatError("Input string was not in a correct format.");
            ++j;
        }
        if (!digits) throw FormatError("Input string was not in a correct format.");
        while (j < n && format[j] == ' ') ++j;
        int alignment = 0;
        if (j < n && format[j] == ',') {
            ++j;
            while (j < n && format[j] == ' ') ++j;
            bool left = false;
            if (j < n && format[j] == '-') {
                left = true;
                ++j;
            }
            bool alignDigits = false;
            while (j < n && format[j] >= '0' && format[j] <= '9') {
                alignment = alignment * 10 + (format[j] - '0');
                alignDigits = true;
                if (alignment > 100000) throw FormatError("Input string was not in a correct format.");
                ++j;
            }
            if (!alignDigits) throw FormatError("Input string was not in a correct format.");
            // A negative alignment means left-aligned, and its size is still the minimum width.
            if (left) alignment = -alignment;
            while (j < n && format[j] == ' ') ++j;
        }
        std::string_view pattern;
        if (j < n && format[j] == ':') {
            // The pattern ends at the first closing brace, so it cannot contain one. It leaves j
            // on that brace for the check shared with placeholders that have no pattern.
            const size_t close = format.find('}', j + 1);
            if (close == std::string_view::npos) throw FormatError("Input string was not in a correct format.");
            pattern = format.substr(j + 1, close - j - 1);
            j = close;
        }
        if (j >= n || format[j] != '}') throw FormatError("Input string was not in a correct format.");
        if (index >= args.size()) {
            throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        }
        const FWArg& arg = args[index];
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        // A text argument is measured before it is copied, so an overlong one never grows the builder.
        if (limited && arg.kind() == FWArg::Kind::Text && units + Utf16Length(arg.asText()) > maxLength) {
            throw FormatError("Capacity exceeds maximum capacity.");
        }
        // Remembers where the argument starts, so its length can be measured and spaces can be put
        // in front of it later.
        const size_t at = out.size();
        if (pattern.empty()) arg.AppendTo(out); else AppendNumber(out, arg, pattern);
        const size_t len = Utf16Length(std::string_view(out).substr(at));
        if (len < width) {
            // For 42, "{0,5}" inserts three spaces before the digits and "{0,-5}" adds three after
            // them. A text wider than the field is not cut.
            if (alignment > 0) out.insert(at, width - len, ' '); else out.append(width - len, ' ');
        }
        units += std::max(len, width);
        i = j + 1;
        // Numbers and padding are measured only once written, so out can already be past the limit
        // when this throws.
        if (limited && units > maxLength) throw FormatError("Capacity exceeds maximum capacity.");
    }
}

std::string FWFormat::Format(std::string_view format, std::span<const FWArg> args) {
    std::string out;
    // The partial text is local, so after a FormatError it is discarded and the caller sees only
    // the exception.
    Append(out, format, args);
    return out;
}

}  // namespace quillon
