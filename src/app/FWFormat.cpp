#include "app/FWFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillon {
namespace {

size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++units;  // one unit per sequence start
        if (c >= 0xF0) ++units;           // four-byte forms need a surrogate pair
    }
    return units;
}

// Digits of |v| rounded to `decimals` places, as integer and fraction texts.
void SplitFixed(double v, int decimals, std::string& intPart, std::string& fracPart) {
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
    std::string_view s(buf, n > 0 ? static_cast<size_t>(n) : 0);
    size_t dot = s.find('.');
    intPart.assign(s.substr(0, dot));
    fracPart.assign(dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1));
}

void AppendGrouped(std::string& out, std::string_view digits) {
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
}

// Custom numeric patterns built of '0', '#', ',', '.', '%' and literal characters.
void AppendCustom(std::string& out, double v, std::string_view pattern) {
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
            if (!seenDot && firstDigit == std::string_view::npos) firstDigit = i;
            seenDot = true;
            lastDigit = std::max(lastDigit, i);
        } else if (c == ',') {
            if (!seenDot) grouping = true;
        } else if (c == '%') {
            percent = true;
        }
    }
    if (percent) v *= 100.0;
    std::string intPart, fracPart;
    SplitFixed(v, fracZeros + fracHashes, intPart, fracPart);
    while (static_cast<int>(fracPart.size()) > fracZeros && !fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();
    // Leading zeros only as many as the pattern asks for.
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
    while (static_cast<int>(intPart.size()) < intZeros) intPart.insert(intPart.begin(), '0');
    const bool negative = v < 0 && (!intPart.empty() || fracPart.find_first_not_of('0') != std::string::npos);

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
    if (!value.isNumber()) {
        value.AppendTo(out);
        return;
    }
    const double v = value.asDouble();
    if (pattern.empty()) {
        value.AppendTo(out);
        return;
    }
    const char kind = pattern[0];
    const bool standard = pattern.size() <= 3 && std::isalpha(static_cast<unsigned char>(kind)) &&
                          pattern.find_first_not_of("0123456789", 1) == std::string_view::npos;
    if (!standard) {
        AppendCustom(out, v, pattern);
        return;
    }
    int precision = -1;
    if (pattern.size() > 1) std::from_chars(pattern.data() + 1, pattern.data() + pattern.size(), precision);
    std::string intPart, fracPart;
    switch (kind) {
        case 'D': case 'd': {
            if (value.kind() == FWArg::Kind::Double) throw FormatError("Format specifier was invalid.");
            std::string digits;
            value.AppendTo(digits);
            bool neg = !digits.empty() && digits[0] == '-';
            if (neg) digits.erase(0, 1);
            while (precision > 0 && static_cast<int>(digits.size()) < precision) digits.insert(digits.begin(), '0');
            if (neg) out += '-';
            out += digits;
            return;
        }
        case 'F': case 'f': case 'N': case 'n': {
            const int decimals = precision < 0 ? 2 : precision;
            SplitFixed(v, decimals, intPart, fracPart);
            const bool neg = v < 0 && (intPart.find_first_not_of('0') != std::string::npos ||
                                       fracPart.find_first_not_of('0') != std::string::npos);
            if (neg) out += '-';
            if (kind == 'N' || kind == 'n') AppendGrouped(out, intPart); else out += intPart;
            if (decimals > 0) {
                out += '.';
                out += fracPart;
            }
            return;
        }
        case 'P': case 'p': {
            const int decimals = precision < 0 ? 2 : precision;
            SplitFixed(v * 100.0, decimals, intPart, fracPart);
            if (v < 0) out += '-';
            AppendGrouped(out, intPart);
            if (decimals > 0) {
                out += '.';
                out += fracPart;
            }
            out += " %";
            return;
        }
        case 'X': case 'x': {
            if (value.kind() == FWArg::Kind::Double) throw FormatError("Format specifier was invalid.");
            char buf[24];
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
            AppendCustom(out, v, pattern);
            return;
    }
}

void FWFormat::Append(std::string& out, std::string_view format, std::span<const FWArg> args, size_t maxLength) {
    const size_t start = out.size();
    const size_t n = format.size();
    std::string piece;
    for (size_t i = 0; i < n;) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw FormatError("Input string was not in a correct format.");
        }
        if (c != '{') {
            const size_t next = format.find_first_of("{}", i);
            out.append(format.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
            i = next == std::string_view::npos ? n : next;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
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
            if (left) alignment = -alignment;
            while (j < n && format[j] == ' ') ++j;
        }
        std::string_view pattern;
        if (j < n && format[j] == ':') {
            const size_t close = format.find('}', j + 1);
            if (close == std::string_view::npos) throw FormatError("Input string was not in a correct format.");
            pattern = format.substr(j + 1, close - j - 1);
            j = close;
        }
        if (j >= n || format[j] != '}') throw FormatError("Input string was not in a correct format.");
        if (index >= args.size()) {
            throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        }
        piece.clear();
        if (pattern.empty()) args[index].AppendTo(piece); else AppendNumber(piece, args[index], pattern);
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        const size_t len = Utf16Length(piece);
        if (alignment > 0 && len < width) out.append(width - len, ' ');
        out += piece;
        if (alignment < 0 && len < width) out.append(width - len, ' ');
        i = j + 1;
        if (maxLength != std::string::npos && out.size() - start > maxLength &&
            Utf16Length(std::string_view(out).substr(start)) > maxLength) {
            throw FormatError("Capacity exceeds maximum capacity.");
        }
    }
    if (maxLength != std::string::npos && out.size() - start > maxLength &&
        Utf16Length(std::string_view(out).substr(start)) > maxLength) {
        throw FormatError("Capacity exceeds maximum capacity.");
    }
}

std::string FWFormat::Format(std::string_view format, std::span<const FWArg> args) {
    std::string out;
    Append(out, format, args);
    return out;
}

}  // namespace quillon
