/*
 * Reads tab-separated text into rows that own their strings, so nothing refers to the decoded text
 * after a load. `LoadJson` sets the fields and sends each file through `LoadText`, `LoadBytes` and
 * `LoadChars`; `AppendText` then gathers cells in `mLine`, and `AppendLine` moves the finished
 * line into `Lines`. Loads append to the lines already there.
 */
#include "data/Table.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "app/FWDebugUtil.h"
#include "app/NativeMemory.h"
#include "app/UTF8.h"
#include "content/AssetBundleManager.h"
#include "data/RawConfig.h"
#include "data/RawTable.h"

namespace quillon::Zuzud::Sheet {

// The shared empty value keeps the returned reference valid for an index out of range. An empty
// cell differs from a missing one: it holds an empty string.
const std::optional<std::string>& Line::operator[](int i) const {
    static const std::optional<std::string> none;
    return i >= 0 && i < static_cast<int>(Cells.size()) ? Cells[static_cast<size_t>(i)] : none;
}

// The pointer is good until `Lines` next grows, since growth may move the lines.
const Line* Table::operator[](int i) const {
    return i >= 0 && i < static_cast<int>(Lines.size()) ? &Lines[static_cast<size_t>(i)] : nullptr;
}

bool Table::LoadJson(std::string_view uri, std::string_view fileDir) {
    try {
        const std::optional<std::string> text = AssetBundleManager::ABLoadText(uri, ".json");
        if (!text || text->empty()) return false;
        const std::optional<RawConfig> cfg = RawConfig::FromJson(*text);
        if (!cfg) throw std::runtime_error("the description is null");
        // Cleared after the description has parsed, so a bad description leaves the former fields
        // in place.
        Fields.Clear();
        for (const RawField& f : cfg->fields) Fields.Add(f.name);
        std::string path;
        for (const std::string& name : cfg->files) {
            path.assign(fileDir).append(name);
            if (!LoadText(path)) return false;
        }
        return true;
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("MB: json to object error {0}", FWDebugUtil::ExceptionText(e));
        return false;
    }
}

bool Table::LoadText(std::string_view uri) {
    RawData rd = AssetBundleManager::ABLoadRaw(uri, ".txt");
    if (!rd.valid()) return false;
    LoadBytes(rd.bytep(), rd.byteCount);
    return true;
}

void Table::LoadBytes(const uint8_t* data, int size) {
    if (size < 0 || (!data && size > 0)) throw std::invalid_argument("no bytes to read");
    if (size > std::numeric_limits<int>::max() / 2) throw std::length_error("table text too large");
    // Frees the decoded text on return and on an exception alike. `AppendText` copies by length
    // and writes no terminator, so there is no spare unit as in RawTable; an empty file still asks
    // for 2 bytes.
    struct Buffer {
        void* p;
        ~Buffer() { NativeMemory::Free(p); }
    } buffer{NativeMemory::Alloc(std::max(size, 1) * 2, NativeMemoryType::None)};
    auto* chars = static_cast<char16_t*>(buffer.p);
    LoadChars(chars, size > 0 ? UTF8::Decode(chars, size, data, size) : 0);
}

void Table::LoadChars(char16_t* chars, int end) {
    if (!chars || end < 0) end = 0;
    if (Fields.Count() == 0) Fields.AddFromFirstLine(chars, end);
    mLine = Line{};
    mCellCount = 0;
    mRowHasText = false;
    mTitle = IgnoreTitle;
    Run(*this, chars, end);
}

void Table::AppendText(char16_t* p, int count) {
    if (mCellCount < Fields.Count()) {
        mLine.Cells.emplace_back(RawText{p, count}.ToString());
        mRowHasText |= count > 0;
    }
    ++mCellCount;
}

void Table::AppendLine() {
    if (mTitle) {
        mTitle = false;
    } else if (mRowHasText) {
        mLine.Owner = this;
        Lines.push_back(std::move(mLine));
    }
    // The moved-from line has unspecified cells, so they are cleared before the next row fills
    // them. This also discards the cells of a title or blank row.
    mLine.Owner = nullptr;
    mLine.Cells.clear();
    mCellCount = 0;
    mRowHasText = false;
}

}  // namespace quillon::Zuzud::Sheet
