// Reader of tab-separated tables into rows of strings: the table index of the
// developer-tool reload and the random player-name table. Same grammar as RawTable; each
// cell becomes a UTF-8 string of its own, a cell the row lacks stays null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/FieldSet.h"
#include "data/Parser.h"

namespace quillon::Zuzud::Sheet {

class Table;

struct Line {
    Table* Owner = nullptr;  // null while the line is the title row being dropped
    // The cells the row has, from the first column on, at most one per field.
    std::vector<std::optional<std::string>> Cells;

    // Cell `i`; null when the row has no such cell.
    const std::optional<std::string>& operator[](int i) const;
};

class Table final : public Parser {
public:
    Table() = default;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Fields from the JSON description `uri`, then each of its "files" under `fileDir`;
    // false at once for a missing or empty description, false with a log line when it is
    // not a valid description, false at the first missing file.
    bool LoadJson(std::string_view uri, std::string_view fileDir);
    // One data file by logical name (".txt" for a loose file); false when it is missing.
    bool LoadText(std::string_view uri);
    void LoadBytes(const uint8_t* data, int size);
    // Rows from one decoded text of `end` units.
    void LoadChars(char16_t* chars, int end);

    // Line `i` in file order, or null.
    const Line* operator[](int i) const;

    void AppendText(char16_t* p, int count) final;
    void AppendLine() final;

    FieldSet Fields;
    std::vector<Line> Lines;
    bool IgnoreTitle = true;

private:
    Line mLine;
    int mCellCount = 0;
    bool mRowHasText = false;
    bool mTitle = false;
};

}  // namespace quillon::Zuzud::Sheet
