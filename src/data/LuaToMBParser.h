// The byte-level scanner of the tab-separated table format: cuts UTF-8 bytes in place
// into cells and rows without decoding them, for the script side of the data tables. The
// typed-row side has its own reader over UTF-16 (Zuzud::Sheet::Parser); the two differ on
// NUL and on what follows a closing quote, so each keeps its own grammar.
//
// Cells are separated by TAB, rows by LF, CR or CR LF. A NUL at the start of a cell or
// inside an unquoted one, and a CR that is the last byte or stands before a NUL, end the
// text. A quoted cell runs to the first quote mark not doubled (doubled marks give one;
// TAB, LF, CR and NUL inside are content) and everything after the closing mark up to
// TAB, LF or CR is appended; an unclosed one is the opening mark plus the rest of the
// text. Quoted content is moved down in place, so the bytes must be the reader's own.
// A cell ended by a separator is always reported; one ended by the end of the text only
// when not empty.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/LuaToMB.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon {

// A cell: `mSize` bytes at `mData`, inside the text it was read from.
struct LuaToMB::RawText {
    uint8_t* mData = nullptr;
    int32_t mSize = 0;
};

// A kept row: `mCount` cells filled of the `mTexts` array.
struct LuaToMB::RawLine {
    RawLine* mNext = nullptr;
    RawText* mTexts = nullptr;
    int32_t mCount = 0;

    // Cell `idx`, or none when the row has no such cell.
    const RawText* GetText(int idx) const { return idx >= 0 && idx < mCount ? &mTexts[idx] : nullptr; }
};

class LuaToMB::Parser {
public:
    virtual ~Parser() = default;

    // One cell: the bytes from `p` up to, not including, `e`.
    virtual void AppendText(uint8_t* p, uint8_t* e) = 0;
    // The current row ends.
    virtual void AppendLine() = 0;

    // Scans [pos, end) into the two operations; always true.
    bool Parse(uint8_t* pos, uint8_t* end);

    // Turns every backslash-n pair of the `c` bytes at `p` into one LF in place; the new length.
    static int MakeNewline(uint8_t* p, int c);

    // The scan, written once for every receiver: `r.Text(p, e)` for a cell, `r.Line()` for
    // a row end. A receiver whose operations are visible gets them inlined.
    template <class R>
    static void Scan(R& r, uint8_t* pos, uint8_t* end);

private:
    static bool IsSeparator(uint8_t c) { return c <= '\r' && ((0x2600u >> c) & 1u) != 0; }  // TAB, LF, CR
    static bool IsStop(uint8_t c) { return c <= '\r' && ((0x2601u >> c) & 1u) != 0; }       // and NUL

    // The first TAB, LF, CR or NUL from `p` on, or `end`.
    static uint8_t* ScanCell(uint8_t* p, uint8_t* end) {
#if defined(__SSE2__)
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, zero)));
            const int mask = _mm_movemask_epi8(hit);
            if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
            p += 16;
        }
#endif
        while (p < end && !IsStop(*p)) ++p;
        return p;
    }

    // A quoted cell starting at the mark `p`: moves its content down to `p + 1` and gives
    // the end of the content in `w`; false when the text ends before the closing mark.
    // `rd` is left on the byte after the closing mark.
    static bool Unquote(uint8_t* p, uint8_t* end, uint8_t*& w, uint8_t*& rd) {
        w = p + 1;
        rd = p + 1;
        for (;;) {
            auto* mark = static_cast<uint8_t*>(std::memchr(rd, '"', static_cast<size_t>(end - rd)));
            uint8_t* stop = mark ? mark : end;
            if (w != rd) std::memmove(w, rd, static_cast<size_t>(stop - rd));
            w += stop - rd;
            rd = stop;
            if (!mark) return false;
            if (rd + 1 < end && rd[1] == '"') {
                *w++ = '"';
                rd += 2;
                continue;
            }
            ++rd;
            return true;
        }
    }
};

template <class R>
void LuaToMB::Parser::Scan(R& r, uint8_t* pos, uint8_t* end) {
    uint8_t* p = pos;
    for (;;) {
        if (p >= end) {
            r.Line();
            return;
        }
        const uint8_t first = *p;
        uint8_t* cell;
        uint8_t* cellEnd;
        uint8_t* q;  // the byte that ends the cell
        if (IsStop(first)) {
            if (first == 0) {
                r.Line();
                return;
            }
            if (first == '\r' && (p + 1 == end || p[1] == 0)) {
                r.Line();
                return;
            }
            cell = cellEnd = q = p;
        } else if (first != '"') {
            q = ScanCell(p + 1, end);
            cell = p;
            cellEnd = q;
            if (q == end || *q == 0) {
                r.Text(cell, cellEnd);
                r.Line();
                return;
            }
        } else {
            uint8_t* w;
            uint8_t* rd;
            if (!Unquote(p, end, w, rd)) {
                r.Text(p, w);
                r.Line();
                return;
            }
            while (rd < end && !IsSeparator(*rd)) *w++ = *rd++;
            cell = p + 1;
            cellEnd = w;
            q = rd;
            if (q == end) {
                if (cellEnd > cell) r.Text(cell, cellEnd);
                r.Line();
                return;
            }
        }
        // `q` is a TAB, LF or CR; read it before the receiver sees the cell.
        const uint8_t sep = *q;
        r.Text(cell, cellEnd);
        if (sep == '\t') {
            p = q + 1;
            continue;
        }
        r.Line();
        if (sep == '\n') {
            p = q + 1;
            continue;
        }
        if (q + 1 == end || q[1] == 0) return;
        p = q + (q[1] == '\n' ? 2 : 1);
    }
}

}  // namespace quillon
