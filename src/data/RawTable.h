// Reader of tab-separated tables into rows of spans: the data tables that become typed
// rows and the table index of the start-up load. A cell is a span into the reader's own
// decoded text, NUL-terminated in place; rows, span arrays and texts all live in one
// chunk heap that `Dispose` frees at once. Not a string per cell: the typed-row runtime
// parses the spans directly. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/TinyNativeHeap.h"
#include "data/FieldSet.h"
#include "data/Parser.h"
#include "data/RawConfig.h"

namespace quillon {
class RawAsset;
}

namespace quillon::Zuzud::Sheet {

// A cell: `mSize` units at `mData`, followed by a NUL unit.
struct RawText {
    char16_t* mData = nullptr;
    int32_t mSize = 0;

    std::u16string_view view() const { return {mData, static_cast<size_t>(mSize)}; }
    // The cell as UTF-8.
    std::string ToString() const;
};

// One kept row. `mTexts` holds the `mCount` cells the row has, from the first column on.
struct RawLine {
    RawLine* mNext = nullptr;
    RawText* mTexts = nullptr;
    int32_t mCount = 0;

    // Cell `i`, or null when the row has no such cell.
    const RawText* GetText(int i) const { return i >= 0 && i < mCount ? &mTexts[i] : nullptr; }
    RawText* GetText(int i) { return i >= 0 && i < mCount ? &mTexts[i] : nullptr; }
};

class RawTable final : public Parser {
public:
    static constexpr int cChunkSize = TinyNativeHeap::cDefaultChunkSize;

    RawTable();
    ~RawTable() override { Dispose(); }
    RawTable(const RawTable&) = delete;
    RawTable& operator=(const RawTable&) = delete;

    // Fields from the JSON description `uri` (".json" for a loose file), then each of its
    // "files" under `fileDir` (".txt"); false at the first missing file, and false with a
    // log line when the description cannot be read or mapped.
    bool LoadJson(std::string_view uri, std::string_view fileDir);
    // One data file by logical name; `e` is the extension of a loose override file. False
    // when it is missing; other errors (bytes that are not UTF-8 among them) pass on to
    // the caller.
    bool LoadText(std::string_view uri, std::string_view e);
    // Fields from a parsed description and texts from files the loading pipeline has read.
    // False with a log line on any error; the rows read so far stay.
    bool LoadConfig(std::string_view fileUri, const RawConfig& cfg, std::span<RawAsset* const> files);
    // Rows from one decoded text of `end` units. The buffer must hold `end + 1` units: a
    // cell that runs to the end of the text is NUL-terminated in the unit after it.
    void LoadChars(char16_t* chars, int end);
    // Frees every row and text; the fields stay.
    void Dispose();

    void AppendText(char16_t* p, int count) final;
    void AppendLine() final;

    TinyNativeHeap mHeap;
    RawLine* mTail = nullptr;
    int mTitleSize = 0;
    RawLine* mHead = nullptr;
    int mCount = 0;
    FieldSet Fields;
    bool IgnoreTitle = true;

private:
    void SetFields(const RawConfig& cfg);
    // Decodes `size` bytes of the file `name` into a new heap chunk of `extra` spare bytes
    // and reads its rows; throws, naming the file and the offset, for bytes that are not UTF-8.
    void LoadBytes(std::string_view name, const uint8_t* data, int32_t size, int32_t extra);

    // The cells of the row being read; a kept row gets a copy of the cells it has, so that
    // short rows of a wide table take no room for the cells they lack.
    std::vector<RawText> mCells;
    int mCellCount = 0;
    int mFieldCount = 0;
    bool mRowHasText = false;
};

}  // namespace quillon::Zuzud::Sheet
