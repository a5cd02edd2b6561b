/*
 * Opens bundles, checks them and turns their entries into objects on demand. LoadFromFile
 * validates the header and table, then keeps the descriptor and the entries; LoadAt later reads
 * one entry's bytes, decodes them and remembers the object. Decoding can call back into LoadAsset
 * for the names an asset refers to, so loads nest. A static list holds the open bundles:
 * LoadFromFile adds to it and OnBeforeDestroy removes from it. The request classes run the same
 * synchronous calls from their Advance.
 */
#include "engine/AssetBundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/AssetDecoder.h"
#include "engine/AssetPath.h"
#include "engine/Debug.h"

namespace engine {
namespace {

// Plain pointers: a bundle must leave the list before it is destroyed, or later opens would read a
// dead object.
std::vector<AssetBundle*>& Open() {
    static std::vector<AssetBundle*> open;
    return open;
}

void Fail(std::string_view path, std::string_view text) {
    Debug::LogError("AssetBundle: " + std::string(path) + ": " + std::string(text));
}

// Fills the whole buffer or fails. pread may return fewer bytes than asked, so the loop goes on
// from where it stopped; an interrupted call is retried, and end of file counts as failure.
bool ReadAt(int fd, void* buffer, size_t size, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Bytes from `offset` to the end of the file, or -1 when the file cannot be examined.
int64_t Available(int fd, uint64_t offset) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const auto size = static_cast<uint64_t>(st.st_size);
    // An offset past the end gives 0 instead of wrapping round in the unsigned subtraction.
    return offset > size ? 0 : static_cast<int64_t>(size - offset);
}

}  // namespace

AssetBundle* AssetBundle::LoadFromFile(std::string_view path, uint64_t offset) {
    std::string file;
    if (!AssetPath::ResolveFile(path, file)) {
        Fail(path, "refused unsafe name in application package path");
        return nullptr;
    }
    // As on the device, a bundle is open once at a time.
    for (const AssetBundle* open : Open()) {
        // Compares the resolved file, so two spellings that resolve alike count as one. Bundles at
        // different offsets of one file can be open together.
        if (open->mFile == file && open->mOffset == offset) {
            Fail(path, "another bundle of the same file is already loaded");
            return nullptr;
        }
    }
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; Available then refuses it
    // as not a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Fail(path, std::string("cannot open: ") + std::strerror(errno));
        return nullptr;
    }
    const int64_t available = Available(fd, offset);
    // An empty `error` means success from here on. Each failing branch and each failing parse sets
    // it, so the one check below can close the descriptor for them all.
    std::string error;
    AssetBundleHeader header;
    std::vector<AssetBundleEntry> entries;
    uint8_t head[AssetBundleLayout::kHeaderSize];
    if (available < 0) {
        error = "not a regular file";
    } else if (static_cast<uint64_t>(available) < sizeof head) {
        error = "shorter than the bundle header";
    } else if (!ReadAt(fd, head, sizeof head, offset)) {
        error = "cannot read the header";
    } else if (AssetBundleLayout::ParseHeader(head, static_cast<uint64_t>(available), header, error)) {
        // ParseHeader has already capped tableSize, which bounds this allocation.
        std::vector<uint8_t> table(header.tableSize);
        if (!ReadAt(fd, table.data(), table.size(), offset + AssetBundleLayout::kHeaderSize)) {
            error = "cannot read the asset table";
        } else {
            AssetBundleLayout::ParseTable(table, header, entries, error);
        }
    }
    if (!error.empty()) {
        ::close(fd);
        Fail(path, offset ? "bad bundle at offset " + std::to_string(offset) + ": " + error : "bad bundle: " + error);
        return nullptr;
    }
    AssetBundle* b = Object::Create<AssetBundle>();
    const size_t slash = file.find_last_of('/');
    b->set_name(slash == std::string::npos ? file : file.substr(slash + 1));
    b->mFd = fd;
    b->mPath = path;
    b->mFile = std::move(file);
    b->mOffset = offset;
    b->mHeader = header;
    b->mNames.reserve(entries.size());
    b->mIndex.reserve(entries.size());
    // mNames, mEntries, mLoaded and mDecoding share the table position as index, and mIndex maps
    // to it. This loop reads `entries`, so it must come before the move below.
    for (size_t i = 0; i < entries.size(); ++i) {
        b->mNames.push_back(entries[i].name);
        b->mIndex.emplace(AssetPath::Folded(entries[i].name), static_cast<int>(i));
    }
    b->mEntries = std::move(entries);
    b->mLoaded.resize(b->mEntries.size());
    b->mDecoding.assign(b->mEntries.size(), false);
    Open().push_back(b);
    return b;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::string_view path, uint64_t offset) {
    auto op = std::make_shared<AssetBundleCreateRequest>(path, offset);
    AsyncOperation::Track(op);
    return op;
}

// Returns a copy of the list, so a caller can unload bundles while walking it.
std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() { return Open(); }

int AssetBundle::Find(std::string_view name) const {
    const auto it = mIndex.find(AssetPath::Folded(name));
    return it == mIndex.end() ? -1 : it->second;
}

bool AssetBundle::ReadAsset(int index, std::vector<uint8_t>& bytes) {
    const AssetBundleEntry& e = mEntries[static_cast<size_t>(index)];
    if (mFd < 0) {
        Fail(mPath, "read of " + e.name + " after the bundle was unloaded");
        return false;
    }
    // The entries were checked against the header seen at opening, so the header is read again and
    // must still match before their offsets are used.
    uint8_t head[AssetBundleLayout::kHeaderSize];
    const int64_t available = Available(mFd, mOffset);
    AssetBundleHeader header;
    std::string error;
    if (available < static_cast<int64_t>(sizeof head) || !ReadAt(mFd, head, sizeof head, mOffset)) {
        error = "the bundle file was cut short";
    } else if (!AssetBundleLayout::ParseHeader(head, static_cast<uint64_t>(available), header, error)) {
        // `error` says why
    } else if (!(header == mHeader)) {
        error = "the bundle file changed after it was opened";
    } else {
        bytes.resize(e.size);
        // Entry offsets count from the start of the bundle: with the bundle at 4096 and an entry
        // at 500, the read starts at 4596.
        if (e.size > 0 && !ReadAt(mFd, bytes.data(), e.size, mOffset + e.offset)) error = "short read";
    }
    if (!error.empty()) {
        Fail(mPath, "cannot read " + e.name + ": " + error);
        return false;
    }
    return true;
}

Object* AssetBundle::LoadAt(int index, const Type& type) {
    const auto i = static_cast<size_t>(index);
    const AssetBundleEntry& e = mEntries[i];
    // The kind in the table settles the type, so a mismatch returns null without reading the file
    // or logging.
    if (!AssetDecoder::TypeOf(e.kind).IsAssignableTo(type)) return nullptr;
    // The slot reads null once its object has been destroyed, and the asset is then read and
    // decoded afresh.
    if (Object* loaded = mLoaded[i].get()) return loaded;
    // Stops endless recursion. If A names B and B names A, loading A decodes B, and B's request
    // for A gets null here.
    if (mDecoding[i]) return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadAsset(index, bytes)) return nullptr;
    // Set only after the read, whose failure returns early, and cleared before the result is
    // checked, so a failed asset can be tried again.
    mDecoding[i] = true;
    std::string error;
    Object* obj = AssetDecoder::Decode(
        e.kind, e.name, bytes, [this](std::string_view name, const Type& t) { return LoadAsset(name, t); }, error);
    mDecoding[i] = false;
    if (!obj) {
        Fail(mPath, "cannot load " + e.name + ": " + error);
        return nullptr;
    }
    mLoaded[i] = obj;
    return obj;
}

Object* AssetBundle::LoadAsset(std::string_view name, const Type& type) {
    const int index = Find(name);
    return index < 0 ? nullptr : LoadAt(index, type);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name, const Type& type) {
    auto op = std::make_shared<AssetBundleRequest>(this, name, type, false);
    AsyncOperation::Track(op);
    return op;
}

std::vector<Object*> AssetBundle::LoadAllAssets(const Type& type) {
    std::vector<Object*> out;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        if (Object* obj = LoadAt(static_cast<int>(i), type)) out.push_back(obj);
    }
    return out;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(const Type& type) {
    auto op = std::make_shared<AssetBundleRequest>(this, std::string_view{}, type, true);
    AsyncOperation::Track(op);
    return op;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) {
        // Must run before the bundle is destroyed, since mLoaded belongs to it. Slots never loaded
        // or already destroyed are skipped.
        for (Ref<Object>& loaded : mLoaded) {
            if (Object* obj = loaded.get()) Object::DestroyImmediate(obj);
        }
    }
    // This object is gone afterwards; callers must not use the pointer again.
    Object::DestroyImmediate(this);
}

void AssetBundle::OnBeforeDestroy() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    std::erase(Open(), this);
}

bool AssetBundleCreateRequest::Advance() {
    // The whole open happens in this one step; a failure leaves mBundle null.
    mBundle = AssetBundle::LoadFromFile(mPath, mOffset);
    return true;
}

bool AssetBundleRequest::Advance() {
    AssetBundle* bundle = mBundle.get();
    // The bundle may have been unloaded since the request was made; the request then finishes
    // without an asset.
    if (!bundle) return true;
    if (mAll) {
        for (Object* obj : bundle->LoadAllAssets(*mType)) mAllAssets.emplace_back(obj);
        // A request for all assets also gives the first one, in table order, as its single asset.
        if (!mAllAssets.empty()) mAsset = mAllAssets.front();
    } else {
        mAsset = bundle->LoadAsset(mName, *mType);
    }
    return true;
}

}  // namespace engine
