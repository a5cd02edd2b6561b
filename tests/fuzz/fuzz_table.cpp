// Reads arbitrary bytes as a tab-separated table through both readers, with the field
// count taken from the first line or set by a description, and checks what a caller of
// the rows relies on: every cell span lies inside the decoded text with its NUL after it,
// and no row holds more cells than there are fields. The first byte picks the mode: its
// low bits a field count (0: from the first line), bit 3 the input taken as raw UTF-16
// units, which reach the grammar far more often than strict UTF-8 does.
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/UTF8.h"
#include "data/RawTable.h"
#include "data/Table.h"

namespace {

using quillon::Zuzud::UTF8;
using quillon::Zuzud::Sheet::RawTable;
using quillon::Zuzud::Sheet::Table;

constexpr size_t kMaxInput = 1 << 16;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void WithFields(quillon::Zuzud::Sheet::FieldSet& fields, int count) {
    for (int i = 0; i < count; ++i) fields.Add(i % 2 ? "a" : "b");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    const int fieldCount = data[0] & 7;
    const bool rawUnits = (data[0] & 8) != 0;
    const uint8_t* body = data + 1;
    const int n = static_cast<int>(size - 1);

    // The decoded text as the raw reader's own loads make it: one spare unit at the end.
    std::vector<char16_t> chars(static_cast<size_t>(n) + 1);
    int units;
    if (rawUnits) {
        units = n / 2;
        std::memcpy(chars.data(), body, static_cast<size_t>(units) * 2);
    } else {
        units = UTF8::Decode(chars.data(), n, body, n);
    }
    std::vector<char16_t> copy(chars.begin(), chars.begin() + units);

    RawTable raw;
    WithFields(raw.Fields, fieldCount);
    raw.LoadChars(chars.data(), units);
    const int fields = raw.Fields.Count();
    Check(fieldCount ? fields == fieldCount : fields >= 1 && fields <= units + 1);
    int rows = 0;
    for (const auto* line = raw.mHead; line; line = line->mNext, ++rows) {
        Check(line->mCount >= 1 && line->mCount <= fields);
        bool text = false;
        for (int i = 0; i < line->mCount; ++i) {
            const auto* cell = line->GetText(i);
            Check(cell->mSize >= 0 && cell->mData >= chars.data() && cell->mData + cell->mSize <= chars.data() + units);
            Check(cell->mData[cell->mSize] == 0);
            text |= cell->mSize > 0;
        }
        Check(text);
        Check(!line->GetText(line->mCount));
    }
    Check(rows == raw.mCount);

    // The string reader gives the same rows.
    Table table;
    WithFields(table.Fields, fieldCount);
    table.LoadChars(copy.data(), units);
    Check(static_cast<int>(table.Lines.size()) == raw.mCount);
    for (const auto& line : table.Lines) {
        Check(line.Cells.size() <= static_cast<size_t>(table.Fields.Count()));
        Check(!line[table.Fields.Count()]);
    }
    if (!rawUnits) {
        Table bytes;
        WithFields(bytes.Fields, fieldCount);
        bytes.LoadBytes(body, n);
        Check(bytes.Lines.size() == table.Lines.size());
    }
    return 0;
}
