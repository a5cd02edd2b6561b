/*
 * Writes a whole package in one go from entries whose bytes are in memory or in an open file. All
 * names, ids and sizes are checked and the header and table are built in memory first, so a
 * refused list does not start a write. The data then follows in the order of the entries, which is
 * what the offsets in the table rest on.
 */
#include "host/Lumo3Writer.h"

#include <algorithm>
#include <unordered_set>

#include "host/FileIo.h"
#include "host/Lumo3Layout.h"

namespace host {
namespace {

constexpr size_t kCopyChunk = 1u << 20;

}  // namespace

bool Lumo3Writer::Write(const std::string& path, std::span<const Entry> entries, std::string& error) {
    if (entries.size() > Lumo3Layout::kMaxFileCount) {
        error = "too many entries";
        return false;
    }
    std::unordered_set<int32_t> ids;
    // Views of the names in `entries`, which outlives the set.
    std::unordered_set<std::string_view> names;
    uint64_t tableSize = 0;
    for (const Entry& e : entries) {
        if (!Lumo3Layout::IsValidName(e.name)) {
            error = "bad entry name \"" + e.name + "\" (1 to 255 bytes of UTF-8, no NUL)";
            return false;
        }
        if (!ids.insert(e.id).second) {
            error = "duplicate file id " + std::to_string(e.id);
            return false;
        }
        if (!names.insert(e.name).second) {
            error = "duplicate entry name " + e.name;
            return false;
        }
        tableSize += Lumo3Layout::kRecordFixedSize + e.name.size();
    }
    if (tableSize > Lumo3Layout::kMaxTableSize) {
        error = "file table too large";
        return false;
    }

    Lumo3Header header;
    header.count = static_cast<uint32_t>(entries.size());
    header.tableSize = static_cast<uint32_t>(tableSize);
    uint64_t offset = Lumo3Layout::kHeaderSize + tableSize;
    std::vector<uint8_t> head(Lumo3Layout::kHeaderSize);
    Lumo3Layout::EncodeHeader(header, head.data());
    head.reserve(static_cast<size_t>(offset));
    for (const Entry& e : entries) {
        Lumo3Entry record;
        record.id = e.id;
        record.kind = e.kind;
        record.name = e.name;
        // The cast loses nothing: the offset starts at no more than 64 MiB + 16, and it is checked
        // against the package limit after each entry.
        record.offset = static_cast<uint32_t>(offset);
        record.size = e.size;
        Lumo3Layout::AppendRecord(record, head);
        offset += e.size;
        if (offset > Lumo3Layout::kMaxPackageSize) {
            error = "package would be larger than 2 GiB";
            return false;
        }
    }

    std::string fillError;
    const bool ok = FileIo::WriteAtomic(
        path,
        [&](const FileIo::ChunkWriter& write) {
            if (!write(head.data(), head.size())) return false;
            std::vector<uint8_t> chunk;
            for (const Entry& e : entries) {
                // An entry of size 0 needs no source, so it may come with neither data nor a
                // descriptor.
                if (e.data || e.size == 0) {
                    if (e.size > 0 && !write(e.data, e.size)) return false;
                    continue;
                }
                chunk.resize(std::min<size_t>(kCopyChunk, e.size));
                // An entry of 2.5 MiB goes through in pieces of 1, 1 and 0.5 MiB, so memory use
                // does not grow with its size.
                for (uint64_t done = 0; done < e.size;) {
                    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), e.size - done));
                    if (!FileIo::ReadAt(e.fd, chunk.data(), n, e.fdOffset + done)) {
                        fillError = "short read of the bytes of " + e.name;
                        return false;
                    }
                    if (!write(chunk.data(), n)) return false;
                    done += n;
                }
            }
            return true;
        },
        error);
    // A failed read is known just to the callback, so its message replaces the one from
    // WriteAtomic.
    if (!ok && !fillError.empty()) error = fillError;
    return ok;
}

}  // namespace host
