#include "host/Lumo3Layout.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace host {
namespace {

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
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
        if (extra > s.size() - i - 1) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

bool Lumo3Layout::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    return IsValidUtf8(name);
}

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
        error = "file count " + std::to_string(header.count) + " does not fit the file table";
        return false;
    }
    return true;
}

bool Lumo3Layout::ParseTable(std::span<const uint8_t> table, const Lumo3Header& header, uint64_t fileSize,
                             std::vector<Lumo3Entry>& entries, std::string& error) {
    entries.clear();
    if (!ParseRecords(table, header, fileSize, entries, error)) {
        entries.clear();
        return false;
    }
    return true;
}

bool Lumo3Layout::ParseRecords(std::span<const uint8_t> table, const Lumo3Header& header, uint64_t fileSize,
                               std::vector<Lumo3Entry>& entries, std::string& error) {
    if (table.size() != header.tableSize) {
        error = "file table truncated";
        return false;
    }
    const uint64_t dataStart = static_cast<uint64_t>(kHeaderSize) + header.tableSize;
    entries.reserve(header.count);
    std::unordered_set<int32_t> ids;
    std::unordered_set<std::string_view> names;
    ids.reserve(header.count);
    names.reserve(header.count);
    size_t pos = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        const std::string where = "record " + std::to_string(i);
        if (table.size() - pos < kInfoFixedSize) {
            error = where + " runs past the end of the file table";
            return false;
        }
        const uint8_t* r = table.data() + pos;
        Lumo3Entry e;
        e.id = static_cast<int32_t>(GetU32(r));
        e.kind = r[4];
        const uint8_t n = r[5];
        if (table.size() - pos - kInfoFixedSize < static_cast<size_t>(n) + 8) {
            error = where + ": name length " + std::to_string(n) + " runs past the end of the file table";
            return false;
        }
        e.name.assign(reinterpret_cast<const char*>(r + kInfoFixedSize), n);
        e.offset = GetU32(r + kInfoFixedSize + n);
        e.size = GetU32(r + kInfoFixedSize + n + 4);
        pos += kRecordFixedSize + n;
        if (!IsValidName(e.name)) {
            error = where + ": bad name";
            return false;
        }
        if (e.offset < dataStart || static_cast<uint64_t>(e.offset) + e.size > fileSize) {
            error = where + " (" + e.name + "): data outside the file's data area";
            return false;
        }
        if (!ids.insert(e.id).second) {
            error = where + ": duplicate file id " + std::to_string(e.id);
            return false;
        }
        entries.push_back(std::move(e));
    }
    // Names point into `entries`, which no longer grows.
    for (const Lumo3Entry& e : entries) {
        if (!names.insert(e.name).second) {
            error = "duplicate name " + e.name;
            return false;
        }
    }
    if (pos != table.size()) {
        error = "file table has trailing bytes";
        return false;
    }
    return true;
}

void Lumo3Layout::EncodeHeader(const Lumo3Header& header, uint8_t* out) {
    std::memcpy(out, kMagic, sizeof kMagic);
    PutU16(out + 4, kVersion);
    PutU16(out + 6, 0);
    PutU32(out + 8, header.count);
    PutU32(out + 12, header.tableSize);
}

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
