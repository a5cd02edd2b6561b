// The rows of one data table as byte ranges into its own texts, for the packed-column
// build: the description's fields, then every data file scanned in place (LuaToMBParser.h).
// Rows and their cell arrays live in a bump heap of native chunks, freed at once by
// `Dispose`; a kept row holds only the cells it has, so short rows of a wide description
// cost no room for the cells they lack; the texts read by name and the contents handed in by the loading pipeline
// are the table's until then, since the scan writes into them. Each text drops its own
// first `mTitleSize` rows. Reused for every table of a build context: load, build,
// `Dispose`. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/TinyNativeHeap.h"
#include "content/RawAsset.h"
#include "data/LuaToMBParser.h"
#include "data/RawConfig.h"

namespace quillon {

class LuaToMB::RawTable {
public:
    static constexpr int cRawDatasCapacity = 10;

    RawTable();
    ~RawTable() { Dispose(); }
    RawTable(const RawTable&) = delete;
    RawTable& operator=(const RawTable&) = delete;

    // Scans one text into rows; always true.
    bool Parse(uint8_t* pos, uint8_t* end);

    // The cell goes into the row being read when the row has room for it.
    void AppendText(RawLine* line, uint8_t* p, uint8_t* e) {
        if (line->mCount < mFieldCount) line->mTexts[line->mCount++] = {p, static_cast<int32_t>(e - p)};
    }
    // Ends the row being read, keeping a copy of its cells when it is no title row and
    // has text; the row to fill next.
    RawLine* AppendLine(RawLine* line);

    // The description in the JSON text `json`: its fields and title rows. Throws on text
    // that is no description.
    Zuzud::Sheet::RawConfig LoadJsonConfig(std::string_view json);
    // The description by logical name (".json" for a loose file), then each of its files
    // "mb/" + name (".txt"); false, logged, when any of them cannot be read.
    bool LoadConfig(std::string_view uri);
    // One text by logical name (".txt" for a loose file); false when there is none.
    bool LoadText(std::string_view uri);
    // The loading pipeline's form: a parsed description and the contents it has read,
    // which become the table's and are disposed with it. False, logged, for a content
    // without bytes (one already used) or any other failure.
    bool LoadConfig(std::string_view uri, const Zuzud::Sheet::RawConfig& cfg, std::span<RawAsset* const> files);
    // The description as JSON text and one text in the caller's bytes, which must stay
    // for as long as the rows are used and are written into. False, logged, on failure.
    bool LoadData(std::string_view json, uint8_t* bytes, int length);
    // Forgets every row, frees the heap and disposes every text and content; the table can
    // be loaded again.
    void Dispose();

    std::vector<Zuzud::Sheet::RawField> mFields;
    int mFieldCount = 0;
    RawLine* mHead = nullptr;
    RawLine* mTail = nullptr;
    int mCount = 0;
    Zuzud::TinyNativeHeap mHeap;
    std::vector<RawData> mRawDatas;
    std::vector<RawAsset*> mRawFiles;
    int mTitleIndex = 0;
    int mTitleSize = 1;

private:
    void SetConfig(const Zuzud::Sheet::RawConfig& cfg);
    // The row being read, emptied, with room for every field.
    RawLine* NewLine();

    // The row being read and its cells; a kept row gets a copy of the cells it has.
    RawLine mReading;
    std::vector<RawText> mCells;
};

}  // namespace quillon
