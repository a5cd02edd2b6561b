// Raw content of AssetBundleManager: text, bytes and lines by logical name, with the
// loose override files of `res/`, and the decoder of raw texture entries.
#include <exception>
#include <unordered_map>

#include "app/FWDebugUtil.h"
#include "app/UTF8.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/PkgFunctions.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "host/FileIo.h"
#include "host/PathCheck.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using Zuzud::UTF8;

// A square texture of 1024x1024 has exactly this many pixels, and LoadTexture notes sizes from
// this value upward.
constexpr int64_t cBigTexturePixels = 1048576;
// Loose override files are read whole; a larger one is left for the shipped content.
constexpr uint64_t cMaxLooseFileSize = uint64_t{64} << 20;

// The result points at the dictionary's own entry, so use it before the dictionary changes. Null
// covers both a missing dictionary and an empty name, and the loaders then try the engine's
// resources.
const std::shared_ptr<Lumo3AssetInfo>* Find(std::string_view file) {
    if (!AssetBundleManager::mPkgAssetInfosDic || file.empty()) return nullptr;
    return AssetBundleManager::mPkgAssetInfosDic->find(file);
}

// Both tests matter: a package can also list entries of other file types, and those must not be
// handed out as plain bytes.
bool IsRawPackageEntry(const Lumo3AssetInfo& info) {
    return info.mSourceType == SourceType::Package && info.mFileType == static_cast<uint8_t>(Lumo3FileType::Raw);
}

// UTF-16 text after a two-byte order mark, as UTF-8.
std::string Utf16BytesToUtf8(const std::vector<uint8_t>& bytes, bool bigEndian) {
    // The caller must have at least two bytes, or the unsigned subtraction wraps. An odd last byte
    // is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
    const size_t units = (bytes.size() - 2) / 2;
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i) {
        const uint8_t a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
        // Bytes 4E 2D read big-endian give 0x4E2D; little-endian text holds the same unit as 2D
        // 4E.
        text[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : a | (b << 8));
    }
    return UTF8::Utf16ToUtf8(text);
}

// The loose file whole; none, logged, when it is larger than the cap.
std::optional<std::vector<uint8_t>> ReadLoose(const fs::path& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // A file of exactly 67108864 bytes still passes. When the size cannot be read, the test is
    // skipped and the read below reports the failure.
    if (!ec && size > cMaxLooseFileSize) {
        FWDebugUtil::LogError("loose file {0} is larger than {1} bytes; the shipped content is used", path.string(),
                              cMaxLooseFileSize);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed read throws instead of returning nothing, so the caller does not fall back to the
    // shipped content as it does for an oversized file.
    if (!host::FileIo::ReadFile(path.string(), cMaxLooseFileSize, bytes, error)) throw std::runtime_error(error);
    return bytes;
}

}  // namespace

// The entry's source type picks the path: raw package entries are read through the package
// library, bundle entries give nothing, and names that are unlisted or listed under another source
// come from the engine's text assets. A package entry that fails does not fall through to the
// engine.
std::optional<std::string> AssetBundleManager::LoadText(std::string_view file) {
    ABStackWrap scope(file, "PkgBundleMgr.LoadText");
    const auto* found = Find(file);
    if (found && (*found)->mSourceType == SourceType::Package) {
        if (!IsRawPackageEntry(**found)) return std::nullopt;
        uint8_t* raw = nullptr;
        const int32_t size = LoadPackageRaw(**found, raw);
        // Below zero means failure. Zero is an empty entry and gives an empty string, which
        // callers can tell from no result.
        if (size < 0) return std::nullopt;
        std::string text(reinterpret_cast<const char*>(raw), static_cast<size_t>(size));
        // The text is already a copy here, so the library's buffer can go back to the library that
        // filled it.
        if (raw) PkgFunctions::destroyBuffer(raw);
        return text;
    }
    if (found && (*found)->mSourceType == SourceType::AssetBundle) return std::nullopt;
    auto* asset = engine::Resources::Load<engine::TextAsset>(file);
    if (!asset) return std::nullopt;
    return std::string(asset->text());
}

// Unlike LoadText, this sends every listed source except Resources through the raw-entry test, so
// a bundle entry ends there with an empty RawData.
RawData AssetBundleManager::LoadRaw(std::string_view file) {
    ABStackWrap scope(file, "AssetBundleManager.LoadRaw");
    const auto* found = Find(file);
    if (found && (*found)->mSourceType != SourceType::Resources) {
        if (!IsRawPackageEntry(**found)) return RawData();
        uint8_t* raw = nullptr;
        const int32_t size = LoadPackageRaw(**found, raw);
        if (size < 0) return RawData();
        // The buffer is not destroyed here: the RawData takes the pointer, and LoadBytes shows the
        // use, which is to take the bytes out and then call Dispose.
        return RawData(raw, size);
    }
    auto* asset = engine::Resources::Load<engine::TextAsset>(file);
    if (!asset) return RawData();
    const auto b = asset->bytes();
    // The bytes are copied, so the result does not depend on how long the engine keeps the asset.
    return RawData(std::vector<uint8_t>(b.begin(), b.end()));
}

std::optional<std::vector<uint8_t>> AssetBundleManager::LoadBytes(std::string_view file) {
    RawData rd = LoadRaw(file);
    const std::vector<uint8_t>* bytes = rd.bytes();
    if (!bytes) return std::nullopt;
    // When the RawData holds its own vector, that is moved out; otherwise the bytes are copied.
    // Either way this must come before Dispose.
    std::vector<uint8_t> out = rd.hasData ? std::move(rd.data) : *bytes;
    rd.Dispose();
    return out;
}

// Clears `raw` first, so a caller never sees a stale pointer after an early return. mSourceData is
// an index into mPackageInfos: with three packages loaded, index 3 gives -1.
int32_t AssetBundleManager::LoadPackageRaw(const Lumo3AssetInfo& assetInfo, uint8_t*& raw) {
    raw = nullptr;
    if (assetInfo.mSourceData >= mPackageInfos.size()) return -1;
    return PkgFunctions::getFileContent(mPackageInfos[assetInfo.mSourceData].handle, assetInfo.mFileData, raw);
}

// Builds the loose file's path but does not test that the file exists. The extension is added
// before the check, so the check covers the whole name.
std::optional<std::string> AssetBundleManager::ReplacementPath(std::string_view file, std::string_view e) {
    // This reads a stored flag, not the disk: a folder made later goes unnoticed until
    // RefreshExistsRes runs.
    if (!AssetBundleUri::mIsExistsRes()) return std::nullopt;
    std::string name(file);
    name += e;
    // A name becomes a path under `res/` only when it stays inside it.
    if (!host::PathCheck::IsSafeRelative(name)) return std::nullopt;
    return AssetBundleUri::m_dir_res() + name;
}

// Nothing means "use the shipped content": the name failed the check, no regular file is there, or
// the file is over the cap. Text marks are recognised by the leading bytes alone, whatever the
// extension.
std::optional<std::vector<uint8_t>> AssetBundleManager::LoadReplacementBytes(std::string_view dir,
                                                                            std::string_view file,
                                                                            std::string_view e) {
    std::string name(file);
    name += e;
    if (!host::PathCheck::IsSafeRelative(name)) return std::nullopt;
    const fs::path path = std::string(dir) + name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::optional<std::vector<uint8_t>> loose = ReadLoose(path);
    if (!loose) return std::nullopt;
    std::vector<uint8_t>& bytes = *loose;
    // With fewer than two bytes there is no mark to test, and bytes[1] would be out of range.
    if (bytes.size() <= 1) return loose;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // UTF-16 little-endian text, given as UTF-8 without its byte-order mark.
        const std::string utf8 = Utf16BytesToUtf8(bytes, false);
        // A file FF FE 41 00 comes back as the single byte 41.
        return std::vector<uint8_t>(utf8.begin(), utf8.end());
    }
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // A file that holds only the mark gives an empty vector, which still counts as a
        // replacement.
        return std::vector<uint8_t>(bytes.begin() + 3, bytes.end());
    }
    return loose;
}

// The loose file wins whenever it can be read, even when it is empty. The extension `e` serves the
// loose name only; LoadText gets the bare logical name.
std::optional<std::string> AssetBundleManager::ABLoadText(std::string_view file, std::string_view e) {
    // The path itself is not used: this call is the gate for the resource folder's presence and
    // the name check.
    if (ReplacementPath(file, e)) {
        if (auto bytes = LoadReplacementBytes(AssetBundleUri::m_dir_res(), file, e)) {
            // FE FF: UTF-16 big-endian; FF FE and EF BB BF are handled by the byte form.
            if (bytes->size() >= 2 && (*bytes)[0] == 0xFE && (*bytes)[1] == 0xFF) return Utf16BytesToUtf8(*bytes, true);
            return std::string(bytes->begin(), bytes->end());
        }
    }
    return LoadText(file);
}

// Big-endian UTF-16 stays as it is here, mark included, because the conversion for FE FF is in
// ABLoadText alone.
std::optional<std::vector<uint8_t>> AssetBundleManager::ABLoadBytes(std::string_view file, std::string_view e) {
    if (ReplacementPath(file, e)) {
        if (auto bytes = LoadReplacementBytes(AssetBundleUri::m_dir_res(), file, e)) return bytes;
    }
    return LoadBytes(file);
}

RawData AssetBundleManager::ABLoadRaw(std::string_view file, std::string_view e) {
    if (ReplacementPath(file, e)) {
        if (auto bytes = LoadReplacementBytes(AssetBundleUri::m_dir_res(), file, e)) return RawData(std::move(*bytes));
    }
    return LoadRaw(file);
}

// CharData does the decoding to UTF-16. The returned lines are strings of their own, so nothing
// refers to the two locals after the return.
std::vector<std::string> AssetBundleManager::ABLoadLines(std::span<const uint8_t> bytes) {
    RawData rd(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    CharData cd;
    cd.Load(rd);
    return LoadLines(cd);
}

// Splits at LF, CR or CR LF and drops empty lines, so an index in the result is not a line number
// of the text. For "a\r\n\r\nb" the second CR is at 3, where `start` also is, so nothing is added
// and the result is "a", "b".
std::vector<std::string> AssetBundleManager::LoadLines(const CharData& d) {
    std::vector<std::string> lines;
    if (d.mSize <= 0 || !d.mData) return lines;
    const char16_t* p = d.mData;
    const int32_t n = d.mSize;
    // Two walks: count, then fill an array of exactly that length.
    for (int pass = 0; pass < 2; ++pass) {
        size_t count = 0;
        int32_t start = 0;
        auto close = [&](int32_t end) {
            if (end > start) {
                // The first walk only counts; conversion waits for the second, so no string is
                // made twice.
                if (pass == 1) lines.push_back(UTF8::Utf16ToUtf8({p + start, static_cast<size_t>(end - start)}));
                ++count;
            }
        };
        for (int32_t i = 0; i < n; ++i) {
            if (p[i] == u'\n') {
                close(i);
                start = i + 1;
            } else if (p[i] == u'\r') {
                close(i);
                if (i + 1 < n && p[i + 1] == u'\n') ++i;
                start = i + 1;
            }
        }
        // Takes the last line when no break follows it. After a final break `start` equals n, and
        // nothing is added.
        close(n);
        if (pass == 0) lines.reserve(count);
    }
    return lines;
}

// Parses the header for the mip count and sides, then passes the whole span, header included, to
// CreateFromRaw. Failures come back as null, never as an exception.
engine::Texture2D* AssetBundleManager::LoadTexture(std::string_view file, const uint8_t* data, int32_t size) {
    // The constant is cast to signed, so a negative size fails here instead of turning into a huge
    // unsigned length.
    if (size < static_cast<int32_t>(engine::Texture2D::kRawHeaderSize) || !data) return nullptr;
    try {
        const std::span<const uint8_t> raw(data, static_cast<size_t>(size));
        engine::RawTextureHeader header;
        std::string error;
        if (!engine::Texture2D::ParseRawHeader(raw, header, error)) {
            FWDebugUtil::LogError("LoadTexture error : {0}", error);
            return nullptr;
        }
        engine::Texture2D* tex = engine::Texture2D::CreateFromRaw(file, raw);
        if (!tex) {
            FWDebugUtil::LogError("LoadTexture error : {0}", std::string("texture data rejected"));
            return nullptr;
        }
        // The pixels go to the renderer; the readable copy is dropped.
        tex->Apply(header.mipCount > 1, true);
        // Two 16-bit sides multiply past 32 bits.
        const int64_t pixels = static_cast<int64_t>(header.width) * static_cast<int64_t>(header.height);
        // 1024x1024 gives 1048576 and is noted; 1024x1023 gives 1047552 and is not. The texture is
        // returned in both cases.
        if (pixels >= cBigTexturePixels) {
            FWDebugUtil::LogNote("Big Texture {0}x{1}, rawSize={2}, {3}", static_cast<int32_t>(header.width),
                                 static_cast<int32_t>(header.height), size, file);
        }
        return tex;
    } catch (...) {
        FWDebugUtil::LogError("LoadTexture error : {0}", FWDebugUtil::ExceptionText(std::current_exception()));
        return nullptr;
    }
}

// Covers loose files only. Without one, or when its time cannot be read, the answer is the
// smallest time there is, so a comparison treats it as the oldest.
std::filesystem::file_time_type AssetBundleManager::GetFileTime(std::string_view file, std::string_view ext) {
    if (auto path = ReplacementPath(file, ext)) {
        std::error_code ec;
        const auto t = fs::last_write_time(*path, ec);
        if (!ec) return t;
    }
    return std::filesystem::file_time_type::min();
}

// Keeps each joined string for the life of the process, since nothing is erased. The reference
// stays good because an unordered_map does not move its elements when it grows. There is no lock,
// so calls must not overlap on different threads.
const std::string& AssetBundleManager::CacheConcat(const std::string& prefix, const std::string& file) {
    // An empty piece is joined like any other, so the answer is always the cache's own
    // string and outlives arguments that are temporaries.
    static std::unordered_map<std::string, std::unordered_map<std::string, std::string>> cacheConcatTexts2(20);
    auto& inner = cacheConcatTexts2[prefix];
    // An inner map is empty only when its prefix is new, so the reserve happens once for each
    // prefix.
    if (inner.empty()) inner.reserve(100);
    auto it = inner.find(file);
    // Keying by prefix and then file keeps "a" + "bc" apart from "ab" + "c", though both join to
    // "abc".
    if (it == inner.end()) it = inner.emplace(file, prefix + file).first;
    return it->second;
}

}  // namespace quillon
