/*
 * Turns the bytes of a package's header and file table into checked records, and writes the same
 * layout back. A reader goes through ParseHeader first, because the table size it yields says how
 * many bytes to fetch for ParseTable. Both ParseTable forms run ParseRecords; the one that yields
 * entries then copies the names out with ToEntry. No state is kept between calls: a record holds a
 * position in the caller's table bytes, so those bytes must stay around while names are read. A
 * refusal is a false return with the reason in `error`.
 */
#include "host/Lumo3Layout.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Rebuilds the code point of each multi-byte sequence, so that its value can be checked as well as
// its bit patterns. An empty string passes here; IsValidName turns it away itself.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Plain char may be signed, and a negative value would pass the ASCII test below.
        const auto c = static_cast<uint8_t>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // `i` is below the size here, so the subtraction cannot wrap.
        if (extra > s.size() - i - 1) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // For E2 82 AC the lead byte gives 0x2, the next byte makes it 0x82 and the last one
            // 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// Copies the bytes because `p` need not be aligned for a 64-bit load. The word has the machine's
// byte order, which is fine for a test that treats all bytes alike and for a hash that stays in
// memory.
uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Names are nearly always ASCII: eight bytes at a time, with neither a top bit nor a
// zero byte, is a valid name without decoding.
bool IsAsciiName(const uint8_t* p, size_t n) {
    // False here just sends the name on to IsValidName, which refuses an empty one.
    if (n == 0) return false;
    uint64_t high = 0, zero = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t w = Word(p + i);
        high |= w;
        // A zero byte becomes 0xFF when 1 is taken away, so its top bit shows in the result, while
        // 0x61 becomes 0x60 and shows none. The borrow out of a zero byte can mark its neighbour
        // too, but by then the answer is already no.
        zero |= (w - kOnes) & ~w;
    }
    for (; i < n; ++i) {
        high |= p[i];
        zero |= p[i] == 0 ? kHigh : 0;
    }
    return ((high | zero) & kHigh) == 0;
}

// A hash of the exact bytes; words overlap at the end rather than read past the name.
uint32_t NameHash(const uint8_t* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    const auto mix = [&h](uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    };
    if (n >= 8) {
        // For 20 bytes this mixes the words at 0 and 8, then the one at 12, which reads bytes 12
        // to 15 a second time. For exactly 8 bytes the loop does not run and the last word is the
        // whole name.
        for (size_t i = 0; i + 8 < n; i += 8) mix(Word(p + i));
        mix(Word(p + n - 8));
    } else {
        // A short name is gathered byte by byte, since an eight-byte load would run past it.
        uint64_t w = 0;
        for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(p[i]) << (8 * i);
        mix(w);
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(h >> 32);
}

// The index of the first record whose exact name an earlier record has, or the record
// count when the names are all different.
size_t RepeatedName(std::span<const uint8_t> table, const std::vector<Lumo3Record>& records) {
    // The slot count is a power of two, so that `mask` can wrap an index, and at least twice the
    // record count, so that a probe meets an empty slot and ends. Eight records use 16 slots, nine
    // use 32.
    size_t slots = 16;
    while (slots < records.size() * 2) slots *= 2;
    // Each slot: the name's hash in the high half, the record index plus 1 in the low.
    std::vector<uint64_t> set(slots, 0);
    const size_t mask = slots - 1;
    for (size_t k = 0; k < records.size(); ++k) {
        const Lumo3Record& r = records[k];
        const uint8_t* name = table.data() + r.at + Lumo3Layout::kInfoFixedSize;
        const uint32_t hash = NameHash(name, r.nameLength);
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const uint64_t s = set[at];
            if (s == 0) {
                // The plus 1 keeps a used slot from being zero even for record 0 with a hash of 0.
                set[at] = (static_cast<uint64_t>(hash) << 32) | (k + 1);
                break;
            }
            if (static_cast<uint32_t>(s >> 32) != hash) continue;
            const Lumo3Record& other = records[static_cast<uint32_t>(s) - 1];
            // Equal hashes prove nothing, so the bytes decide. Names that differ in case are
            // different names here.
            if (other.nameLength == r.nameLength &&
                std::memcmp(table.data() + other.at + Lumo3Layout::kInfoFixedSize, name, r.nameLength) == 0) {
                return k;
            }
        }
    }
    return records.size();
}

std::string Where(size_t record) { return "record " + std::to_string(record); }

}  // namespace

bool Lumo3Layout::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    // NUL is valid UTF-8, so the decoder would let it through.
    if (name.find('\0') != std::string_view::npos) return false;
    return IsValidUtf8(name);
}

// The checks build on each other: the size test comes before the fields are read, and the limits
// on count and table size come before a caller allocates by them. After a refusal `header` may
// already hold the refused numbers.
bool Lumo3Layout::ParseHeader(std::span<const uint8_t> bytes, uint64_t fileSize, Lumo3Header& header,
                              std::string& error) {
    if (fileSize < kHeaderSize || bytes.size() < kHeaderSize) {
        error = "file shorter than the package header";
        return false;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a package (bad magic)";
        return false;
    }
    const uint16_t version = GetU16(bytes.data() + 4);
    if (version != kVersion) {
        error = "unsupported package version " + std::to_string(version);
        return false;
    }
    if (GetU16(bytes.data() + 6) != 0) {
        error = "unknown header flags";
        return false;
    }
    if (fileSize > kMaxPackageSize) {
        error = "package larger than 2 GiB";
        return false;
    }
    header.count = GetU32(bytes.data() + 8);
    header.tableSize = GetU32(bytes.data() + 12);
    if (header.tableSize > fileSize - kHeaderSize) {
        error = "file table runs past the end of the file";
        return false;
    }
    if (header.tableSize > kMaxTableSize || header.count > kMaxFileCount) {
        error = "file table too large";
        return false;
    }
    // Every record holds at least one name byte.
    if (static_cast<uint64_t>(header.count) * (kRecordFixedSize + 1) > header.tableSize) {
        // A table of 100 bytes admits a count of 6 (6 * 15 = 90) but not of 7 (105).
        error = "file count " + std::to_string(header.count) + " does not fit the file table";
        return false;
    }
    return true;
}

bool Lumo3Layout::ParseTable(std::span<const uint8_t> table, const Lumo3Header& header, uint64_t fileSize,
                             std::vector<Lumo3Entry>& entries, std::string& error) {
    entries.clear();
    std::vector<Lumo3Record> records;
    std::vector<uint32_t> idOrder;
    if (!ParseTable(table, header, fileSize, records, idOrder, error)) return false;
    entries.reserve(records.size());
    for (const Lumo3Record& r : records) entries.push_back(ToEntry(table, r));
    return true;
}

bool Lumo3Layout::ParseTable(std::span<const uint8_t> table, const Lumo3Header& header, uint64_t fileSize,
                             std::vector<Lumo3Record>& records, std::vector<uint32_t>& idOrder, std::string& error) {
    records.clear();
    idOrder.clear();
    // ParseRecords can fail with its outputs partly filled, so they are emptied here.
    if (!ParseRecords(table, header, fileSize, records, idOrder, error)) {
        records.clear();
        idOrder.clear();
        return false;
    }
    return true;
}

// Walks the table once, then reports problems in a fixed order: a repeated id, the record that
// stopped the walk, a repeated name, bytes left over.
bool Lumo3Layout::ParseRecords(std::span<const uint8_t> table, const Lumo3Header& header, uint64_t fileSize,
                               std::vector<Lumo3Record>& records, std::vector<uint32_t>& idOrder,
                               std::string& error) {
    if (table.size() != header.tableSize) {
        error = "file table truncated";
        return false;
    }
    const uint64_t dataStart = static_cast<uint64_t>(kHeaderSize) + header.tableSize;
    records.reserve(header.count);
    // The first record that does not parse; ids repeated before it are reported first,
    // as a record-by-record reader would.
    std::string failure;
    bool ascending = true;
    size_t pos = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        // `pos` does not pass the table's end, so this difference cannot wrap.
        if (table.size() - pos < kInfoFixedSize) {
            failure = Where(i) + " runs past the end of the file table";
            break;
        }
        const uint8_t* r = table.data() + pos;
        Lumo3Record rec;
        rec.id = static_cast<int32_t>(GetU32(r));
        rec.kind = r[4];
        rec.nameLength = r[5];
        rec.at = static_cast<uint32_t>(pos);
        const uint8_t n = rec.nameLength;
        // The 8 bytes are the offset and size that follow the name; both must be inside the table
        // before they are read.
        if (table.size() - pos - kInfoFixedSize < static_cast<size_t>(n) + 8) {
            failure = Where(i) + ": name length " + std::to_string(n) + " runs past the end of the file table";
            break;
        }
        rec.offset = GetU32(r + kInfoFixedSize + n);
        rec.size = GetU32(r + kInfoFixedSize + n + 4);
        pos += kRecordFixedSize + n;
        const std::string_view name(reinterpret_cast<const char*>(r + kInfoFixedSize), n);
        if (!IsAsciiName(r + kInfoFixedSize, n) && !IsValidName(name)) {
            failure = Where(i) + ": bad name";
            break;
        }
        // Added in 64 bits, as two large 32-bit values would wrap to a small sum. An entry of size
        // 0 must also have its offset past the table.
        if (rec.offset < dataStart || static_cast<uint64_t>(rec.offset) + rec.size > fileSize) {
            failure = Where(i) + " (" + std::string(name) + "): data outside the file's data area";
            break;
        }
        // Strictly rising ids cannot repeat, so such a table needs neither the sort nor `idOrder`.
        if (!records.empty() && rec.id <= records.back().id) ascending = false;
        records.push_back(rec);
    }
    if (!ascending) {
        // Sorted (id, index) pairs: a repeated id shows as neighbours, the later record
        // of the earliest repeat being the one to report.
        std::vector<uint64_t> keys(records.size());
        for (size_t k = 0; k < records.size(); ++k) {
            // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF
            // and 0 becomes 0x80000000. The index in the low half keeps equal ids in table order.
            keys[k] = (static_cast<uint64_t>(static_cast<uint32_t>(records[k].id) ^ 0x80000000u) << 32) | k;
        }
        std::sort(keys.begin(), keys.end());
        size_t repeat = records.size();
        for (size_t k = 1; k < keys.size(); ++k) {
            // For ids 7, 3, 3, 7 the sorted neighbours give repeats at records 2 and 3, and 2 is
            // reported.
            if ((keys[k] >> 32) == (keys[k - 1] >> 32)) repeat = std::min<size_t>(repeat, static_cast<uint32_t>(keys[k]));
        }
        if (repeat < records.size()) {
            error = Where(repeat) + ": duplicate file id " + std::to_string(records[repeat].id);
            return false;
        }
        idOrder.resize(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) idOrder[k] = static_cast<uint32_t>(keys[k]);
    }
    if (!failure.empty()) {
        error = std::move(failure);
        return false;
    }
    const size_t repeat = RepeatedName(table, records);
    if (repeat < records.size()) {
        error = "duplicate name " + std::string(Name(table, records[repeat]));
        return false;
    }
    if (pos != table.size()) {
        error = "file table has trailing bytes";
        return false;
    }
    return true;
}

Lumo3Entry Lumo3Layout::ToEntry(std::span<const uint8_t> table, const Lumo3Record& record) {
    Lumo3Entry e;
    e.id = record.id;
    e.kind = record.kind;
    e.name = Name(table, record);
    e.offset = record.offset;
    e.size = record.size;
    return e;
}

// `out` must have room for kHeaderSize bytes.
void Lumo3Layout::EncodeHeader(const Lumo3Header& header, uint8_t* out) {
    std::memcpy(out, kMagic, sizeof kMagic);
    PutU16(out + 4, kVersion);
    PutU16(out + 6, 0);
    PutU32(out + 8, header.count);
    PutU32(out + 12, header.tableSize);
}

// Checks nothing: the name must already be at most 255 bytes, because its length is stored in one
// byte. `r` is taken after the resize, which may move the buffer.
void Lumo3Layout::AppendRecord(const Lumo3Entry& entry, std::vector<uint8_t>& out) {
    const size_t at = out.size();
    out.resize(at + RecordSize(entry));
    uint8_t* r = out.data() + at;
    PutU32(r, static_cast<uint32_t>(entry.id));
    r[4] = entry.kind;
    r[5] = static_cast<uint8_t>(entry.name.size());
    std::memcpy(r + kInfoFixedSize, entry.name.data(), entry.name.size());
    PutU32(r + kInfoFixedSize + entry.name.size(), entry.offset);
    PutU32(r + kInfoFixedSize + entry.name.size() + 4, entry.size);
}

}  // namespace host
