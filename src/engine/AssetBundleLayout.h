// Byte layout of the engine's bundles: one file (or a range of one, when a bundle is
// embedded in a package) holding named assets of a few kinds. All integers little-endian:
//   header, 20 bytes
//     char[4]  magic "QBND"       tells a bundle from any other file at the first read
//     uint16   version (1)        a later layout is refused instead of misread
//     uint16   flags (0)          reserved; unknown bits are refused
//     uint32   asset count        0..65536, bounds the table walk
//     uint32   table size         the table is read in one go; every record ends inside it
//     uint32   bundle size        header, table and data; the bundle's extent inside its file
//   asset table, `asset count` records back to back
//     uint8    kind               AssetKind below
//     uint8    reserved (0)
//     uint16   name length n      1..1024
//     n bytes  name               the asset path, UTF-8 without NUL; unique ignoring ASCII case
//     uint32   data offset        from the start of the bundle; at or past the end of the table
//     uint32   data size          offset + size lies inside the bundle
//   data: each asset's bytes in the form its kind reads (AssetDecoder.h)
// The reader checks the header and the table on open and the header again on every
// asset read, so a file that changed or shrank underneath an open bundle fails cleanly.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AssetKind : uint8_t {
    TextAsset = 1,
    Texture2D = 2,
    Material = 3,
    ObjectTemplate = 4,
    Font = 5,
    AudioClip = 6,
    Shader = 7,
    AnimationClip = 8,
    AnimatorController = 9,
    AnimatorOverrideController = 10,
};

struct AssetBundleHeader {
    uint32_t count = 0;
    uint32_t tableSize = 0;
    uint32_t bundleSize = 0;
    bool operator==(const AssetBundleHeader&) const = default;
};

struct AssetBundleEntry {
    AssetKind kind = AssetKind::TextAsset;
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
};

class AssetBundleLayout {
public:
    static constexpr uint8_t kMagic[4] = {'Q', 'B', 'N', 'D'};
    static constexpr uint16_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr uint32_t kRecordFixedSize = 12;  // kind, reserved, name length, offset, size
    static constexpr uint32_t kMaxNameLength = 1024;
    static constexpr uint32_t kMaxAssetCount = 65536;
    static constexpr uint32_t kMaxTableSize = 16u << 20;
    static constexpr uint32_t kMaxBundleSize = 0x7FFFFFFF;
    static constexpr uint8_t kMaxKind = static_cast<uint8_t>(AssetKind::AnimatorOverrideController);

    // `bytes` holds the first kHeaderSize bytes of the bundle; `available` is the number
    // of bytes from the bundle's start to the end of its file.
    static bool ParseHeader(std::span<const uint8_t> bytes, uint64_t available, AssetBundleHeader& header,
                            std::string& error);
    // `table` holds exactly `header.tableSize` bytes that follow the header.
    static bool ParseTable(std::span<const uint8_t> table, const AssetBundleHeader& header,
                           std::vector<AssetBundleEntry>& entries, std::string& error);

    // A whole bundle of `assets` (name, kind and bytes each), checked as the reader checks it.
    struct Source {
        AssetKind kind = AssetKind::TextAsset;
        std::string name;
        std::span<const uint8_t> bytes;
    };
    static bool Encode(const std::vector<Source>& assets, std::vector<uint8_t>& out, std::string& error);

    static uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t GetU32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
    static void PutU16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static void PutU32(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }

    // 1..1024 bytes of valid UTF-8 without NUL.
    static bool IsValidName(std::string_view name);
};

}  // namespace engine
