/*
 * Builds a linked list of rows whose cells point into decoded text, with rows and text in one
 * heap. `LoadJson` and `LoadConfig` set the fields, then each file goes through `LoadBytes`, which
 * checks and decodes it, and `LoadChars`, which resets the row state and starts `Run`; the cells
 * and row ends come back through `AppendText` and `AppendLine`. Later files append to the rows
 * already there, and a failed load keeps what it appended until `Dispose`.
 */
#include "data/RawTable.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "app/FWDebugUtil.h"
#include "app/UTF8.h"
#include "content/AssetBundleManager.h"
#include "content/RawAsset.h"
#include "data/Utf8Scan.h"

namespace quillon::Zuzud::Sheet {

std::string RawText::ToString() const {
    if (mSize <= 0 || !mData) return {};
    return UTF8::Utf16ToUtf8(view());
}

RawTable::RawTable() { mHeap.chunkSize(cChunkSize); }

bool RawTable::LoadJson(std::string_view uri, std::string_view fileDir) {
    try {
        const std::optional<std::string> text = AssetBundleManager::ABLoadText(uri, ".json");
        if (!text) throw std::runtime_error("no description text");
        const std::optional<RawConfig> cfg = RawConfig::FromJson(*text);
        if (!cfg) throw std::runtime_error("the description is null");
        SetFields(*cfg);
        std::string path;
        for (const std::string& name : cfg->files) {
            path.assign(fileDir).append(name);
            if (!LoadText(path, ".txt")) return false;
        }
        return true;
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("failed load table : {0}\n{1}", uri, FWDebugUtil::ExceptionText(e));
        return false;
    }
}

bool RawTable::LoadText(std::string_view uri, std::string_view e) {
    RawData rd = AssetBundleManager::ABLoadRaw(uri, e);
    if (!rd.valid()) return false;
    LoadBytes(uri, rd.bytep(), rd.byteCount, 2);
    return true;
}

bool RawTable::LoadConfig(std::string_view fileUri, const RawConfig& cfg, std::span<RawAsset* const> files) {
    try {
        SetFields(cfg);
        for (RawAsset* file : files) {
            if (!file) throw std::invalid_argument("a data file was not read");
            const uint8_t* p = file->bytep();
            const int32_t n = file->byteCount();
            if (n < 0 || (!p && n > 0)) throw std::invalid_argument("data file " + file->name() + " has no bytes");
            LoadBytes(file->name(), p, n, 4);
        }
        return true;
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("failed load table : {0}, {1}", fileUri, FWDebugUtil::ExceptionText(e));
        return false;
    }
}

void RawTable::LoadBytes(std::string_view name, const uint8_t* data, int32_t size, int32_t extra) {
    // Keeps `size * 2 + extra` within int: with 2 spare bytes the largest size is 1073741822,
    // which asks for 2147483646 bytes.
    if (size > (std::numeric_limits<int32_t>::max() - extra) / 2) throw std::length_error("data file too large");
    // The codec makes a damaged file an empty text: that is a failed load, not a table of no rows.
    if (const int64_t bad = Utf8Scan::FirstMalformed({data, static_cast<size_t>(std::max(size, 0))}); bad >= 0) {
        throw std::runtime_error(Utf8Scan::Describe(name, bad));
    }
    // One unit per byte always suffices; the spare bytes hold the NUL after the last cell.
    auto* chars = static_cast<char16_t*>(mHeap.AllocateChunk(size * 2 + extra));
    const int n = size > 0 ? UTF8::Decode(chars, size, data, size) : 0;
    LoadChars(chars, n);
}

void RawTable::LoadChars(char16_t* chars, int end) {
    if (!chars || end < 0) end = 0;
    // With no fields set, the first line of this text names the columns, and later texts keep
    // them. The title count, by contrast, restarts for each text, so with `IgnoreTitle` every file
    // drops its own first row.
    if (Fields.Count() == 0) Fields.AddFromFirstLine(chars, end);
    mFieldCount = Fields.Count();
    mCells.assign(static_cast<size_t>(mFieldCount), RawText{});
    mCellCount = 0;
    mRowHasText = false;
    mTitleSize = IgnoreTitle ? 1 : 0;
    Run(*this, chars, end);
}

void RawTable::AppendText(char16_t* p, int count) {
    // Cells past the last field are counted but neither stored nor terminated, and their text does
    // not keep a row alive. The NUL goes into the unit right after the cell, which for the last
    // cell is the buffer's spare unit.
    if (mCellCount < mFieldCount) {
        p[count] = 0;
        mCells[static_cast<size_t>(mCellCount)] = {p, count};
        mRowHasText |= count > 0;
    }
    ++mCellCount;
}

void RawTable::AppendLine() {
    const bool title = mTitleSize > 0;
    if (title) --mTitleSize;
    // A row whose stored cells are all empty is dropped. The title row uses up its count even when
    // it is blank.
    if (!title && mRowHasText) {
        // `mCells` is not wiped between rows, so just the cells this row wrote may be copied. With
        // 3 fields, a row of 5 cells stores 3 and a row of 2 stores 2.
        const int stored = std::min(mCellCount, mFieldCount);
        const int bytes = static_cast<int>(sizeof(RawLine)) + stored * static_cast<int>(sizeof(RawText));
        void* memory = mHeap.Allocate(bytes);
        // The span array sits directly behind its row in the same allocation, so one `Allocate`
        // serves both.
        auto* texts = reinterpret_cast<RawText*>(static_cast<uint8_t*>(memory) + sizeof(RawLine));
        std::uninitialized_copy_n(mCells.data(), stored, texts);
        auto* line = new (memory) RawLine{nullptr, texts, stored};
        if (mTail) {
            mTail->mNext = line;
        } else {
            mHead = line;
        }
        mTail = line;
        ++mCount;
    }
    mCellCount = 0;
    mRowHasText = false;
}

void RawTable::Dispose() {
    mHeap.Clear();
    // The rows lived in the heap just cleared; a tail left behind would make the next `AppendLine`
    // write into freed memory. Row and cell pointers held elsewhere dangle from here on.
    mHead = mTail = nullptr;
    mCount = 0;
}

void RawTable::SetFields(const RawConfig& cfg) {
    Fields.Clear();
    for (const RawField& f : cfg.fields) Fields.Add(f.name);
}

}  // namespace quillon::Zuzud::Sheet
