/*
 * Reads and writes the binary form of a bundle: a fixed header, a table with one record per asset,
 * then the asset bytes. A reader calls ParseHeader first, since ParseTable relies on the counts
 * and sizes it has checked. Encode lays out the same fields and applies the same name, kind and
 * duplicate rules. Failures return false with a text in `error`; success leaves `error` untouched.
 * Offsets in the table count from the start of the bundle, not of the file that contains it.
 */
#include "engine/AssetBundleLayout.h"

#include <cstring>
#include <unordered_set>

#include "engine/AssetPath.h"

namespace engine {
namespace {

// Decodes each sequence to its code point and checks it. For example E2 82 AC starts with 2,
// becomes 0x82 and then 0x20AC, which is valid for three bytes.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<uint8_t>(s[i]);
        int trail;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            // The lead byte ranges leave out C0 and C1, which could only start overlong forms, and
            // F5 upwards, which would pass U+10FFFF.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            trail = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            trail = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            trail = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + trail is the index of the last byte. A three-byte sequence at 5 in a string of 7
        // needs index 7, so it is refused.
        if (i + static_cast<size_t>(trail) >= s.size()) return false;
        for (int k = 1; k <= trail; ++k) {
            const auto t = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((trail == 2 && cp < 0x800) || (trail == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += static_cast<size_t>(trail) + 1;
    }
    return true;
}

}  // namespace

bool AssetBundleLayout::IsValidName(std::string_view name) {
    // The limit counts bytes, not characters.
    if (name.empty() || name.size() > kMaxNameLength) return false;
    // NUL is valid UTF-8, so it needs a check of its own.
    if (name.find('\0') != std::string_view::npos) return false;
    return ValidUtf8(name);
}

// `bytes` is what was read and `available` what the file holds from the bundle's start. The fields
// are stored before their limits are checked, so `header` may be used only after true.
bool AssetBundleLayout::ParseHeader(std::span<const uint8_t> bytes, uint64_t available, AssetBundleHeader& header,
                                    std::string& error) {
    if (bytes.size() < kHeaderSize || available < kHeaderSize) {
        error = "shorter than the bundle header";
        return false;
    }
    const uint8_t* p = bytes.data();
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0) {
        error = "not a bundle (bad magic)";
        return false;
    }
    const uint16_t version = GetU16(p + 4);
    if (version != kVersion) {
        error = "unsupported bundle version " + std::to_string(version);
        return false;
    }
    if (GetU16(p + 6) != 0) {
        error = "unknown bundle flags";
        return false;
    }
    header.count = GetU32(p + 8);
    header.tableSize = GetU32(p + 12);
    header.bundleSize = GetU32(p + 16);
    if (header.count > kMaxAssetCount) {
        error = "asset count " + std::to_string(header.count) + " above the limit";
        return false;
    }
    // A record needs its fixed part and at least one name byte. With 12 fixed bytes, 10 assets
    // need a table of at least 130. This also bounds what ParseTable reserves for the count.
    if (header.tableSize > kMaxTableSize ||
        static_cast<uint64_t>(header.count) * (kRecordFixedSize + 1) > header.tableSize) {
        error = "table size " + std::to_string(header.tableSize) + " does not fit " + std::to_string(header.count) +
                " assets";
        return false;
    }
    if (header.bundleSize > kMaxBundleSize ||
        header.bundleSize < kHeaderSize + static_cast<uint64_t>(header.tableSize)) {
        error = "bundle size " + std::to_string(header.bundleSize) + " does not hold its table";
        return false;
    }
    // Only a shortfall is an error; bytes after the bundle are allowed, as when it is embedded in
    // a larger file.
    if (header.bundleSize > available) {
        error = "bundle of " + std::to_string(header.bundleSize) + " bytes is cut off after " +
                std::to_string(available) + " bytes";
        return false;
    }
    return true;
}

// After a failure `entries` may still hold the records parsed before the bad one, so it may be
// used only after true.
bool AssetBundleLayout::ParseTable(std::span<const uint8_t> table, const AssetBundleHeader& header,
                                   std::vector<AssetBundleEntry>& entries, std::string& error) {
    entries.clear();
    if (table.size() != header.tableSize) {
        error = "table read is short";
        return false;
    }
    entries.reserve(header.count);
    std::unordered_set<std::string> seen;
    seen.reserve(header.count);
    const uint64_t dataStart = static_cast<uint64_t>(kHeaderSize) + header.tableSize;
    size_t at = 0;
    for (uint32_t i = 0; i < header.count; ++i) {
        // `at` never passes the end of the table, so this subtraction cannot wrap.
        if (table.size() - at < kRecordFixedSize) {
            error = "record " + std::to_string(i) + " runs past the table";
            return false;
        }
        const uint8_t* r = table.data() + at;
        const uint8_t kind = r[0];
        const uint16_t nameLength = GetU16(r + 2);
        if (kind < 1 || kind > kMaxKind) {
            error = "record " + std::to_string(i) + " has unknown kind " + std::to_string(kind);
            return false;
        }
        if (r[1] != 0) {
            error = "record " + std::to_string(i) + " has reserved bits set";
            return false;
        }
        // Checked before the name, offset and size are read, because the last two lie behind the
        // name and move with its length.
        if (nameLength == 0 || nameLength > kMaxNameLength || table.size() - at - kRecordFixedSize < nameLength) {
            error = "record " + std::to_string(i) + " has a bad name length";
            return false;
        }
        AssetBundleEntry e;
        e.kind = static_cast<AssetKind>(kind);
        e.name.assign(reinterpret_cast<const char*>(r + 4), nameLength);
        e.offset = GetU32(r + 4 + nameLength);
        e.size = GetU32(r + 8 + nameLength);
        if (!IsValidName(e.name)) {
            error = "record " + std::to_string(i) + " has a name that is not UTF-8 without NUL";
            return false;
        }
        // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32
        // bits and pass. An empty asset may sit exactly at the end of the bundle.
        if (e.offset < dataStart || static_cast<uint64_t>(e.offset) + e.size > header.bundleSize) {
            error = "asset " + e.name + " lies outside the bundle's data";
            return false;
        }
        // Lookups use folded names, so two names that differ only in ASCII case would claim the
        // same key.
        if (!seen.insert(AssetPath::Folded(e.name)).second) {
            error = "asset " + e.name + " is listed twice";
            return false;
        }
        entries.push_back(std::move(e));
        at += kRecordFixedSize + nameLength;
    }
    // The records must fill the table exactly, so the count and the table size have to agree.
    if (at != table.size()) {
        error = "table has " + std::to_string(table.size() - at) + " bytes after its last record";
        return false;
    }
    return true;
}

// Works in two passes: the first checks and measures every asset, the second writes. `out` is
// sized only after all checks, so it stays empty on failure.
bool AssetBundleLayout::Encode(const std::vector<Source>& assets, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (assets.size() > kMaxAssetCount) {
        error = "more than " + std::to_string(kMaxAssetCount) + " assets";
        return false;
    }
    uint64_t tableSize = 0;
    uint64_t dataSize = 0;
    std::unordered_set<std::string> seen;
    for (const Source& a : assets) {
        const auto kind = static_cast<uint8_t>(a.kind);
        if (kind < 1 || kind > kMaxKind) {
            error = "asset " + a.name + " has an unknown kind";
            return false;
        }
        if (!IsValidName(a.name)) {
            error = "asset name \"" + a.name + "\" is not 1 to 1024 bytes of UTF-8 without NUL";
            return false;
        }
        if (!seen.insert(AssetPath::Folded(a.name)).second) {
            error = "asset " + a.name + " is named twice (names compare ignoring case)";
            return false;
        }
        tableSize += kRecordFixedSize + a.name.size();
        dataSize += a.bytes.size();
    }
    // The sums are kept in 64 bits and checked against the limits before they are narrowed for the
    // header.
    const uint64_t total = kHeaderSize + tableSize + dataSize;
    if (tableSize > kMaxTableSize || total > kMaxBundleSize) {
        error = "bundle would be too large";
        return false;
    }
    out.resize(static_cast<size_t>(total));
    uint8_t* p = out.data();
    std::memcpy(p, kMagic, sizeof kMagic);
    PutU16(p + 4, kVersion);
    PutU16(p + 6, 0);
    PutU32(p + 8, static_cast<uint32_t>(assets.size()));
    PutU32(p + 12, static_cast<uint32_t>(tableSize));
    PutU32(p + 16, static_cast<uint32_t>(total));
    uint8_t* r = p + kHeaderSize;
    // Data follows the table in asset order without gaps. If it starts at 100, assets of 10 and 5
    // bytes get offsets 100 and 110, and the bundle ends at 115.
    uint32_t offset = static_cast<uint32_t>(kHeaderSize + tableSize);
    for (const Source& a : assets) {
        r[0] = static_cast<uint8_t>(a.kind);
        r[1] = 0;
        PutU16(r + 2, static_cast<uint16_t>(a.name.size()));
        std::memcpy(r + 4, a.name.data(), a.name.size());
        PutU32(r + 4 + a.name.size(), offset);
        PutU32(r + 8 + a.name.size(), static_cast<uint32_t>(a.bytes.size()));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!a.bytes.empty()) std::memcpy(p + offset, a.bytes.data(), a.bytes.size());
        offset += static_cast<uint32_t>(a.bytes.size());
        r += kRecordFixedSize + a.name.size();
    }
    return true;
}

}  // namespace engine
