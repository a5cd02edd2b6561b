// The benchmark data table of 20 columns (mostly ASCII, some quoted cells, some
// non-ASCII text): a title row, then rows until the text reaches a size or a row count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace benchtable {

constexpr int kColumns = 20;

// Column kinds, in column order: id, 7 ints, 2 codes, 2 floats, 3 short strings, a long
// string, 2 int arrays, a string array, a quoted text.
enum Kind { Id, Int, Code, Float, Short, Long, IntArray, StringArray, Quoted };
constexpr Kind kKinds[kColumns] = {Id,    Int,   Int,   Int,   Int,   Int,  Int,      Int,      Code,        Code,
                                   Float, Float, Short, Short, Short, Long, IntArray, IntArray, StringArray, Quoted};

struct Lcg {
    uint32_t s = 12345;
    uint32_t operator()(uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    }
};

inline std::string Cell(Kind kind, int row, Lcg& rnd) {
    static const char* const words[] = {"bubble", "star", "coin", "gold", "shop", "map", "caf\xC3\xA9", "\xE6\x98\x9F"};
    switch (kind) {
        case Id:
            return std::to_string(row + 1);
        case Int:
            return std::to_string(rnd(100000));
        case Code:
            return rnd(2) ? "ABCD" : "XY12";
        case Float:
            return std::to_string(rnd(1000)) + "." + std::to_string(rnd(100));
        case Short:
            return std::string(words[rnd(8)]) + std::to_string(rnd(40));
        case Long:
            return "a longer description of item " + std::to_string(row) + " with a line\\nbreak";
        case IntArray:
            return std::to_string(rnd(10)) + "#" + std::to_string(rnd(10)) + "#" + std::to_string(rnd(30));
        case StringArray:
            return std::string(words[rnd(8)]) + "#" + words[rnd(8)];
        case Quoted:
            return rnd(4) ? "plain text" : "\"quoted\ttext with \"\"marks\"\"\"";
    }
    return {};
}

// The field name of column `c`.
inline std::string ColumnName(int c) { return c == 0 ? "id" : "c" + std::to_string(c); }

struct TableText {
    std::string text;
    int rows = 0;
};

// Rows until the text holds at least `bytes` bytes or `maxRows` rows.
inline TableText MakeTable(size_t bytes, int maxRows) {
    TableText t;
    for (int c = 0; c < kColumns; ++c) t.text += (c ? "\tc" : "c") + std::to_string(c);
    t.text += '\n';
    Lcg rnd;
    while (t.text.size() < bytes && t.rows < maxRows) {
        for (int c = 0; c < kColumns; ++c) {
            if (c) t.text += '\t';
            t.text += Cell(kKinds[c], t.rows, rnd);
        }
        t.text += '\n';
        ++t.rows;
    }
    return t;
}

}  // namespace benchtable
