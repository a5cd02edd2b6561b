// Event reader of the tab-separated table format that every data table, the player-name
// table and every localisation text share. One walk over a decoded UTF-16 text reports
// each cell and each row end to the receiver's two operations; quoted cells are unquoted
// in place inside the caller's text. The receiver keeps whatever it wants of the cells.
//
// Cells are separated by TAB, rows by LF, CR or CR LF. A cell that starts with a quote
// mark runs to the next quote mark not doubled; doubled marks inside give one, TAB, LF
// and CR inside are content, and anything after the closing mark up to the separator is
// appended. A NUL or the end of the text right after the closing mark ends the text. An
// unclosed quoted cell takes the rest of the text, its opening mark included. The last
// cell is reported only when not empty, and one row end always closes the text.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon::Zuzud::Sheet {

class Parser {
public:
    virtual ~Parser() = default;

    // One cell: `count` units at `p`, inside the text being parsed; `count` may be 0.
    virtual void AppendText(char16_t* p, int count) = 0;
    // One row end.
    virtual void AppendLine() = 0;

    void Parse(char16_t* chars, int end) { Run(*this, chars, end); }

    // Turns every backslash-n pair of the `c` units at `p` into one LF in place; the new count.
    static int MakeNewline(char16_t* p, int c);

protected:
    // The grammar, written once for every receiver: a receiver whose two operations are
    // final gets them inlined.
    template <class R>
    static void Run(R& r, char16_t* chars, int end);

private:
    static bool IsSeparator(char16_t c) { return c <= u'\r' && ((0x2600u >> c) & 1u) != 0; }  // TAB, LF, CR
    // The position of the first TAB, LF or CR from `i` on, or `end`.
    static int ScanCell(const char16_t* chars, int i, int end) {
#if defined(__SSE2__)
        // Eight units at a time: any unit up to CR stops the block, the few that are not
        // separators are stepped over one by one.
        const __m128i cr = _mm_set1_epi16(u'\r');
        const __m128i zero = _mm_setzero_si128();
        while (end - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
            const int low = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, cr), zero));
            if (low == 0) {
                i += 8;
                continue;
            }
            i += __builtin_ctz(static_cast<unsigned>(low)) / 2;
            if (IsSeparator(chars[i])) return i;
            ++i;
        }
#endif
        while (i < end && !IsSeparator(chars[i])) ++i;
        return i;
    }
};

template <class R>
void Parser::Run(R& r, char16_t* chars, int end) {
    int i = 0;
    for (;;) {
        if (i >= end) {
            r.AppendLine();
            return;
        }
        char16_t* cell;
        int count;
        if (chars[i] != u'"') {
            const int s = i;
            i = ScanCell(chars, i, end);
            cell = chars + s;
            count = i - s;
        } else {
            // The content is written from just after the opening mark, so that an unclosed
            // cell still starts with it; only doubled marks move units left.
            const int s = i;
            int w = s + 1;
            int rd = s + 1;
            bool closed = false;
            while (rd < end) {
                const char16_t c = chars[rd];
                if (c == u'"') {
                    if (rd + 1 < end && chars[rd + 1] == u'"') {
                        chars[w++] = u'"';
                        rd += 2;
                        continue;
                    }
                    closed = true;
                    ++rd;
                    break;
                }
                chars[w++] = c;
                ++rd;
            }
            if (!closed) {
                cell = chars + s;
                count = w - s;
                i = end;
            } else {
                if (rd >= end || chars[rd] == 0) {
                    if (w > s + 1) r.AppendText(chars + s + 1, w - s - 1);
                    r.AppendLine();
                    return;
                }
                while (rd < end && !IsSeparator(chars[rd])) chars[w++] = chars[rd++];
                cell = chars + s + 1;
                count = w - s - 1;
                i = rd;
            }
        }
        if (i >= end) {
            if (count > 0) r.AppendText(cell, count);
            r.AppendLine();
            return;
        }
        // Read before the receiver may overwrite the separator.
        const char16_t sep = chars[i];
        if (sep == u'\t') {
            r.AppendText(cell, count);
            ++i;
        } else if (sep == u'\n') {
            r.AppendText(cell, count);
            r.AppendLine();
            ++i;
        } else {
            if (i + 1 == end) {
                // A CR that is the last unit ends the text.
                if (count > 0) r.AppendText(cell, count);
                r.AppendLine();
                return;
            }
            r.AppendText(cell, count);
            r.AppendLine();
            ++i;
            if (chars[i] == u'\n') ++i;
        }
    }
}

}  // namespace quillon::Zuzud::Sheet
