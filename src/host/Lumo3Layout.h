// Byte layout of ".lumo3" packages (described field by field in LumoNative.h) and
// the checks a reader makes before it trusts a header or a file table. Parsing works
// on bytes already read, so the same checks serve the library, the tool and the fuzzer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One record of a package's file table.
struct Lumo3Entry {
    int32_t id = 0;
    uint8_t kind = 0;     // low four bits file type, high four bits load type
    std::string name;     // UTF-8, 1..255 bytes, no NUL
    uint32_t offset = 0;  // of the entry's bytes from the start of the package; after the table
    uint32_t size = 0;
};

// One record of a file table as the library keeps it: the name stays in the table's
// bytes, at `at + kInfoFixedSize`, so opening a package copies no names.
struct Lumo3Record {
    int32_t id = 0;
    uint8_t kind = 0;
    uint8_t nameLength = 0;
    uint32_t at = 0;  // of the record within the table
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct Lumo3Header {
    uint32_t count = 0;
    uint32_t tableSize = 0;
};

class Lumo3Layout {
public:
    static constexpr uint8_t kMagic[4] = {'L', 'U', 'M', '3'};
    static constexpr uint16_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kRecordFixedSize = 14;  // id, kind, name length, offset, size
    static constexpr uint32_t kInfoFixedSize = 6;     // id, kind, name length: the part `getAllFileInfo` hands out
    static constexpr uint32_t kMaxNameLength = 255;
    // Far above any real package (the catalogue holds 35000 names); keeps a forged
    // header from making the reader allocate gigabytes for a table.
    static constexpr uint32_t kMaxFileCount = 1u << 20;
    static constexpr uint32_t kMaxTableSize = 64u << 20;
    // Offsets and sizes cross the library interface as int32.
    static constexpr uint64_t kMaxPackageSize = 0x7FFFFFFF;

    static constexpr uint8_t kFileRaw = 0;
    static constexpr uint8_t kFileAssetBundle = 1;
    static constexpr uint8_t kFileTexture2D = 2;
    static constexpr uint8_t kMaxLoadType = 5;  // PrefabRef

    static uint8_t FileType(uint8_t kind) { return kind & 0x0F; }
    static uint8_t LoadType(uint8_t kind) { return static_cast<uint8_t>(kind >> 4); }
    static uint8_t MakeKind(uint8_t fileType, uint8_t loadType) {
        return static_cast<uint8_t>((fileType & 0x0F) | (loadType << 4));
    }

    // 1..255 bytes of valid UTF-8 without NUL (listings separate names with NUL).
    static bool IsValidName(std::string_view name);

    // `bytes` holds the first kHeaderSize bytes of a file of `fileSize` bytes.
    static bool ParseHeader(std::span<const uint8_t> bytes, uint64_t fileSize, Lumo3Header& header,
                            std::string& error);
    // `table` holds exactly `header.tableSize` bytes that follow the header.
    static bool ParseTable(std::span<const uint8_t> table, const Lumo3Header& header, uint64_t fileSize,
                           std::vector<Lumo3Entry>& entries, std::string& error);
    // The same checks, keeping the records in table order without copying names;
    // `idOrder` gets the record indexes by ascending id, or stays empty when the table
    // already lists its ids in ascending order.
    static bool ParseTable(std::span<const uint8_t> table, const Lumo3Header& header, uint64_t fileSize,
                           std::vector<Lumo3Record>& records, std::vector<uint32_t>& idOrder, std::string& error);
    static std::string_view Name(std::span<const uint8_t> table, const Lumo3Record& record) {
        return {reinterpret_cast<const char*>(table.data()) + record.at + kInfoFixedSize, record.nameLength};
    }
    // The record as a whole entry, its name copied.
    static Lumo3Entry ToEntry(std::span<const uint8_t> table, const Lumo3Record& record);

    static void EncodeHeader(const Lumo3Header& header, uint8_t* out);
    static void AppendRecord(const Lumo3Entry& entry, std::vector<uint8_t>& out);
    static uint32_t RecordSize(const Lumo3Entry& entry) {
        return kRecordFixedSize + static_cast<uint32_t>(entry.name.size());
    }

    static uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t GetU32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    static void PutU16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static void PutU32(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    static bool ParseRecords(std::span<const uint8_t> table, const Lumo3Header& header, uint64_t fileSize,
                             std::vector<Lumo3Record>& records, std::vector<uint32_t>& idOrder, std::string& error);
};

}  // namespace host
