/*
 * Reads and writes patch files, and works out what a package's entries become once a patch is
 * applied. Parse turns the bytes into operations, and Apply plays those in order over the current
 * entries, giving a list for Lumo3Writer; no package is written here. The new data is not copied
 * on the way: operations and resulting entries point into the patch bytes, and kept entries name
 * the package's descriptor, so both must last until the writer is done.
 */
#include "host/Lumo3Patch.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "host/PathCheck.h"

namespace host {
namespace {

// Changes the bytes A to Z alone. Bytes of a multi-byte UTF-8 character are 0x80 or above, so they
// stay as they are and still compare exactly.
std::string FoldCase(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

bool HasData(Lumo3PatchOp::Type type) { return type == Lumo3PatchOp::Type::Add || type == Lumo3PatchOp::Type::Replace; }

// Parse's walk; a failure may leave operations parsed before it in `ops`.
bool ParseOps(std::span<const uint8_t> bytes, std::vector<Lumo3PatchOp>& ops, std::string& error) {
    using P = Lumo3Patch;
    // The size is tested first, so the comparison and the header reads below stay inside the
    // bytes.
    if (bytes.size() < P::kHeaderSize || std::memcmp(bytes.data(), P::kMagic, sizeof P::kMagic) != 0) {
        error = "not a patch file";
        return false;
    }
    if (Lumo3Layout::GetU16(bytes.data() + 4) != P::kVersion) {
        error = "unsupported patch version";
        return false;
    }
    if (Lumo3Layout::GetU16(bytes.data() + 6) != 0) {
        error = "unknown patch flags";
        return false;
    }
    const uint32_t count = Lumo3Layout::GetU32(bytes.data() + 8);
    // Each operation takes at least three bytes.
    if (count > P::kMaxOperations || static_cast<uint64_t>(count) * 3 > bytes.size() - P::kHeaderSize) {
        error = "operation count " + std::to_string(count) + " does not fit the patch";
        return false;
    }
    // The count has been held against the bytes present, so a tiny file cannot ask for a huge
    // reservation.
    ops.reserve(count);
    size_t pos = P::kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string where = "operation " + std::to_string(i);
        if (bytes.size() - pos < 2) {
            error = where + " runs past the end of the patch";
            return false;
        }
        Lumo3PatchOp op;
        const uint8_t type = bytes[pos];
        const uint8_t n = bytes[pos + 1];
        pos += 2;
        // Checked before the cast, so that Apply's switch meets just the three known types.
        if (type < 1 || type > 3) {
            error = where + ": unknown type " + std::to_string(type);
            return false;
        }
        op.type = static_cast<Lumo3PatchOp::Type>(type);
        if (bytes.size() - pos < n) {
            error = where + ": name runs past the end of the patch";
            return false;
        }
        op.name.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
        pos += n;
        // Stricter than the package format itself, which asks for a valid name but not for a
        // relative path.
        if (!Lumo3Layout::IsValidName(op.name) || !PathCheck::IsSafeRelative(op.name)) {
            error = where + ": bad name";
            return false;
        }
        if (HasData(op.type)) {
            // One byte of kind and four of size come before the data.
            if (bytes.size() - pos < 5) {
                error = where + " (" + op.name + ") runs past the end of the patch";
                    return false;
            }
            op.kind = bytes[pos];
            const uint32_t size = Lumo3Layout::GetU32(bytes.data() + pos + 1);
            pos += 5;
            // Looks at the low four bits; the load type in the high four is carried along
            // unchecked.
            if (Lumo3Layout::FileType(op.kind) > Lumo3Layout::kFileTexture2D) {
                error = where + " (" + op.name + "): unknown file type";
                    return false;
            }
            if (bytes.size() - pos < size) {
                error = where + " (" + op.name + "): data runs past the end of the patch";
                    return false;
            }
            // A view into `bytes`, not a copy.
            op.data = bytes.subspan(pos, size);
            pos += size;
        }
        ops.push_back(std::move(op));
    }
    if (pos != bytes.size()) {
        error = "patch has trailing bytes";
        return false;
    }
    return true;
}

}  // namespace

bool Lumo3Patch::Parse(std::span<const uint8_t> bytes, std::vector<Lumo3PatchOp>& ops, std::string& error) {
    ops.clear();
    if (ParseOps(bytes, ops, error)) return true;
    ops.clear();
    return false;
}

// The inverse of Parse, without its checks: a name's length goes into one byte and the data size
// into four, so the caller must keep within those.
std::vector<uint8_t> Lumo3Patch::Encode(std::span<const Lumo3PatchOp> ops) {
    std::vector<uint8_t> out(kHeaderSize);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    Lumo3Layout::PutU16(out.data() + 4, kVersion);
    Lumo3Layout::PutU16(out.data() + 6, 0);
    Lumo3Layout::PutU32(out.data() + 8, static_cast<uint32_t>(ops.size()));
    for (const Lumo3PatchOp& op : ops) {
        out.push_back(static_cast<uint8_t>(op.type));
        out.push_back(static_cast<uint8_t>(op.name.size()));
        out.insert(out.end(), op.name.begin(), op.name.end());
        if (HasData(op.type)) {
            out.push_back(op.kind);
            uint8_t size[4];
            Lumo3Layout::PutU32(size, static_cast<uint32_t>(op.data.size()));
            out.insert(out.end(), size, size + 4);
            out.insert(out.end(), op.data.begin(), op.data.end());
        }
    }
    return out;
}

// All changes are made to `work`, and `result` is not touched until the last operation has passed,
// so a refused patch leaves it as it was. Removed entries are marked and not erased, because
// `byName` and `hidden` hold indexes into `work`.
bool Lumo3Patch::Apply(std::span<const Lumo3Entry> current, int packageFd, std::span<const Lumo3PatchOp> ops,
                       std::vector<Lumo3Writer::Entry>& result, std::string& error) {
    std::vector<Lumo3Writer::Entry> work;
    std::vector<bool> removed;
    std::unordered_map<std::string, size_t> byName;
    // Entries whose name an earlier entry holds: no lookup finds them, and a remove of
    // the name takes them with it.
    std::unordered_multimap<std::string, size_t> hidden;
    work.reserve(current.size() + ops.size());
    // Starts at -1 so that the first entry added to an empty package gets id 0. It is 64 bits wide
    // to be compared and raised without overflow.
    int64_t maxId = -1;
    for (const Lumo3Entry& e : current) {
        Lumo3Writer::Entry w;
        w.id = e.id;
        w.kind = e.kind;
        w.name = e.name;
        w.size = e.size;
        w.fd = packageFd;
        w.fdOffset = e.offset;
        std::string key = FoldCase(e.name);
        // `emplace` does nothing when the key is taken, so the first entry of a name keeps it.
        // With "A.txt" before "a.txt", the second goes to `hidden`. The key is passed by copy
        // because it may still be needed there.
        if (!byName.emplace(key, work.size()).second) hidden.emplace(std::move(key), work.size());
        work.push_back(std::move(w));
        removed.push_back(false);
        maxId = std::max<int64_t>(maxId, e.id);
    }
    for (const Lumo3PatchOp& op : ops) {
        const std::string key = FoldCase(op.name);
        const auto found = byName.find(key);
        switch (op.type) {
            case Lumo3PatchOp::Type::Add: {
                if (found != byName.end()) {
                    error = "add of an entry the package holds: " + op.name;
                    return false;
                }
                if (maxId >= INT32_MAX) {
                    error = "no file id left for " + op.name;
                    return false;
                }
                Lumo3Writer::Entry w;
                // `maxId` is not lowered by a remove: with ids 1, 2 and 5, an add gets 6 even when
                // the same patch has removed 5.
                w.id = static_cast<int32_t>(++maxId);
                w.kind = op.kind;
                w.name = op.name;
                w.size = static_cast<uint32_t>(op.data.size());
                w.data = op.data.data();
                // Entered at once, so later operations of the patch can find the new entry.
                byName.emplace(key, work.size());
                work.push_back(std::move(w));
                removed.push_back(false);
                break;
            }
            case Lumo3PatchOp::Type::Replace: {
                if (found == byName.end()) {
                    error = "replace of an entry the package lacks: " + op.name;
                    return false;
                }
                // Id, name and place in the order stay. The bytes now come from memory, so the
                // descriptor is dropped.
                Lumo3Writer::Entry& w = work[found->second];
                w.kind = op.kind;
                w.size = static_cast<uint32_t>(op.data.size());
                w.data = op.data.data();
                w.fd = -1;
                break;
            }
            case Lumo3PatchOp::Type::Remove: {
                if (found == byName.end()) {
                    error = "remove of an entry the package lacks: " + op.name;
                    return false;
                }
                removed[found->second] = true;
                const auto [from, to] = hidden.equal_range(key);
                for (auto it = from; it != to; ++it) removed[it->second] = true;
                hidden.erase(from, to);
                // With the name free again, a later add of it in the same patch is accepted and
                // goes to the end of the list under a new id.
                byName.erase(found);
                break;
            }
        }
    }
    result.clear();
    for (size_t i = 0; i < work.size(); ++i) {
        if (!removed[i]) result.push_back(std::move(work[i]));
    }
    return true;
}

}  // namespace host
