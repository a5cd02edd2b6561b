/*
 * Builds a linked list of rows whose cells point into the loaded texts. Each load route first
 * installs the description's field list and title count, then passes its texts to `Parse`, where
 * the scanner reports cells and row ends through a small adapter. One reusable row collects the
 * cells, and at a row end a copy goes into the heap if the row is worth keeping. Rows of
 * successive texts join the same list, so the texts have to outlive the rows, and `Dispose` lets
 * go of both together.
 */
#include "data/LuaToMBRawTable.h"

#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleManager.h"

namespace quillon {

using Zuzud::Sheet::RawConfig;

namespace {

struct Rows {
    LuaToMB::RawTable& table;
    LuaToMB::RawLine* line;
    void Text(uint8_t* p, uint8_t* e) { table.AppendText(line, p, e); }
    // The table names the row to fill next, so its answer replaces `line` before more cells
    // arrive.
    void Line() { line = table.AppendLine(line); }
};

// A content the pipeline handed in that has been disposed (used before) or never was read.
bool IsGone(RawAsset* file) { return !file || file->destroyPending() || file->destroyed(); }

}  // namespace

LuaToMB::RawTable::RawTable() {
    mRawDatas.reserve(cRawDatasCapacity);
    mHeap.chunkSize(Zuzud::TinyNativeHeap::cDefaultChunkSize);
}

bool LuaToMB::RawTable::Parse(uint8_t* pos, uint8_t* end) {
    mTitleIndex = 0;
    // Starting from an emptied row keeps cells left over from an earlier text out of this one. The
    // cell array is sized here, so the fields must be set before the scan.
    Rows rows{*this, NewLine()};
    if (pos && end > pos) {
        Parser::Scan(rows, pos, end);
    } else {
        // An empty text ends one row without cells, which is either counted as a title or ignored;
        // nothing is kept.
        rows.Line();
    }
    return true;
}

LuaToMB::RawLine* LuaToMB::RawTable::NewLine() {
    constexpr int64_t head = sizeof(RawLine);
    // Summed in 64 bits so the check comes before any overflow. The limit also covers the int
    // arithmetic in `AppendLine`, whose rows have at most this many cells.
    const int64_t bytes = head + int64_t{mFieldCount} * static_cast<int64_t>(sizeof(RawText));
    if (bytes > std::numeric_limits<int>::max()) throw std::length_error("too many fields");
    mCells.resize(static_cast<size_t>(mFieldCount));
    // Set after the resize, which may have moved the cell array.
    mReading = RawLine{nullptr, mCells.data(), 0};
    return &mReading;
}

LuaToMB::RawLine* LuaToMB::RawTable::AppendLine(RawLine* line) {
    if (!line) return NewLine();
    // Title rows are counted even when blank. With `mTitleSize` 2, the first two row ends of a
    // text are thrown away and the third row is the first one judged.
    if (mTitleIndex < mTitleSize) {
        ++mTitleIndex;
        line->mCount = 0;
        return line;
    }
    if (line->mCount == 0) return line;
    bool text = false;
    // One cell with text keeps the whole row, empty cells included: sizes 0, 0, 3 stay as three
    // cells, while 0, 0, 0 are dropped.
    for (int i = 0; i < line->mCount && !text; ++i) text = line->mTexts[i].mSize > 0;
    if (text) {
        const int bytes = static_cast<int>(sizeof(RawLine)) + line->mCount * static_cast<int>(sizeof(RawText));
        auto* memory = static_cast<uint8_t*>(mHeap.Allocate(bytes));
        auto* texts = reinterpret_cast<RawText*>(memory + sizeof(RawLine));
        // The spans are copied because `mCells` is refilled by the next row; the characters stay
        // where they are in the text.
        std::uninitialized_copy_n(line->mTexts, line->mCount, texts);
        auto* kept = new (memory) RawLine{nullptr, texts, line->mCount};
        if (mTail) {
            mTail->mNext = kept;
        } else {
            mHead = kept;
        }
        mTail = kept;
        ++mCount;
    }
    line->mCount = 0;
    return line;
}

RawConfig LuaToMB::RawTable::LoadJsonConfig(std::string_view json) {
    std::optional<RawConfig> cfg = RawConfig::FromJson(json);
    if (!cfg) throw std::runtime_error("the description is null");
    // Comes before the return, which moves the description's contents out.
    SetConfig(*cfg);
    return std::move(*cfg);
}

void LuaToMB::RawTable::SetConfig(const RawConfig& cfg) {
    mTitleSize = cfg.ignoreTitle;
    mFields = cfg.fields;
    mFieldCount = static_cast<int>(mFields.size());
}

bool LuaToMB::RawTable::LoadConfig(std::string_view uri) {
    try {
        const std::optional<std::string> json = AssetBundleManager::ABLoadText(uri, ".json");
        if (!json) throw std::runtime_error("no description text");
        const RawConfig cfg = LoadJsonConfig(*json);
        std::string path;
        // The first file that fails ends the load, but rows of the files before it stay in the
        // list until `Dispose`.
        for (const std::string& f : cfg.files) {
            path.assign("mb/").append(f);
            if (!LoadText(path)) {
                FWDebugUtil::LogError("LuaToMB failed load table text : {0}", path);
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("LuaToMB.RawTable failed LoadJson : {0}\n{1}", uri, FWDebugUtil::ExceptionText(e));
        return false;
    }
}

bool LuaToMB::RawTable::LoadText(std::string_view uri) {
    RawData rd = AssetBundleManager::ABLoadRaw(uri, ".txt");
    if (!rd.valid()) return false;
    // Stored before the scan, because the rows will point into these bytes for as long as the
    // table keeps them.
    RawData& kept = mRawDatas.emplace_back(std::move(rd));
    uint8_t* p = kept.writableBytes();
    return Parse(p, p ? p + kept.byteCount : p);
}

bool LuaToMB::RawTable::LoadConfig(std::string_view uri, const RawConfig& cfg, std::span<RawAsset* const> files) {
    try {
        SetConfig(cfg);
        // Every live content is the table's from here on, even past a failure.
        for (RawAsset* file : files) {
            if (!IsGone(file)) mRawFiles.push_back(file);
        }
        for (RawAsset* file : files) {
            const bool gone = IsGone(file);
            // The bytes are the table's now; the scan writes into them.
            auto* p = gone ? nullptr : const_cast<uint8_t*>(file->bytep());
            const int32_t n = gone ? -1 : file->byteCount();
            // A live content with no pointer and a size of 0 passes this test and simply adds no
            // rows.
            if (gone || n < 0 || (!p && n > 0)) {
                FWDebugUtil::LogError("LuaToMB file data is null, may be multiple used : {0}",
                                      file ? file->name() : std::string());
                return false;
            }
            Parse(p, p ? p + n : p);
        }
        return true;
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("LuaToMB.RawTable failed load table : {0}\n{1}", uri, FWDebugUtil::ExceptionText(e));
        return false;
    }
}

bool LuaToMB::RawTable::LoadData(std::string_view json, uint8_t* bytes, int length) {
    try {
        LoadJsonConfig(json);
        if (length < 0) length = 0;
        // The caller's bytes are not entered in `mRawDatas`, so `Dispose` does not release them.
        return Parse(bytes, bytes ? bytes + length : bytes);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("LuaToMB.RawTable failed LoadConfig : {0}\n{1}", json, FWDebugUtil::ExceptionText(e));
        return false;
    }
}

// The fields and title count survive this call. The destructor runs it too, and after an explicit
// call it finds the lists already empty.
void LuaToMB::RawTable::Dispose() {
    mHead = mTail = nullptr;
    mCount = 0;
    mHeap.Clear();
    mReading = RawLine{};
    mCells = {};
    for (RawData& rd : mRawDatas) rd.Dispose();
    mRawDatas.clear();
    for (RawAsset* file : mRawFiles) {
        // A content may have been disposed elsewhere since it was handed in, and it must not be
        // disposed twice.
        if (!IsGone(file)) file->Dispose();
    }
    mRawFiles.clear();
}

}  // namespace quillon
