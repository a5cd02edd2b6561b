/*
 * Serves package files to a caller through plain functions and opaque handles. Opening loads and
 * checks the header and file table, then registers the package under a number; later calls trade
 * that number for a shared reference, look the file id up in the table and read the bytes straight
 * from the file. Patching has its own kind of handle, which holds a path alone: applying a patch
 * loads the package afresh, works out the new entries and has the file rewritten. One mutex guards
 * the registry but not the reads, and Guard turns exceptions into error results and log lines.
 */
#include "host/LumoNative.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/AssetPath.h"
#include "engine/Debug.h"
#include "host/FileIo.h"
#include "host/Lumo3Layout.h"
#include "host/Lumo3Patch.h"
#include "host/PathCheck.h"

namespace host {
namespace {

constexpr std::string_view kAssetsMarker = "!assets/";
constexpr std::string_view kAssetsFolder = "assets/";

void LogError(std::string_view op, std::string_view text) {
    std::string line = "[LumoNative] ";
    line += op;
    line += ": ";
    line += text;
    engine::Debug::LogError(line);
}

// One open package file. Immutable after opening, so readers on any thread share it
// without a lock; the descriptor is read with pread only. The file table stays as read,
// and records point into it, so opening copies no names.
struct Package {
    int fd = -1;
    std::string path;
    uint64_t fileSize = 0;
    std::unique_ptr<uint8_t[]> table;
    // Needed beside `table`, as the array pointer does not know its length.
    uint32_t tableSize = 0;
    std::vector<Lumo3Record> records;  // file-table order
    std::vector<uint32_t> idOrder;     // indexes into `records` by id; empty when they are in id order

    Package() = default;
    // A copy would close the same descriptor a second time.
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    // Also runs when Load gives up, so its error paths need no close of their own.
    ~Package() { FileIo::Close(fd); }

    std::span<const uint8_t> Table() const { return {table.get(), tableSize}; }
    std::string_view Name(const Lumo3Record& r) const { return Lumo3Layout::Name(Table(), r); }
    std::string NameText(const Lumo3Record& r) const { return std::string(Name(r)); }

    // Binary search by file id. The pointer returned leads into `records`, so it is good for as
    // long as the package is held.
    const Lumo3Record* Find(int32_t id) const {
        // An empty package also comes this way and finds nothing.
        if (idOrder.empty()) {
            const auto it = std::lower_bound(records.begin(), records.end(), id,
                                             [](const Lumo3Record& r, int32_t key) { return r.id < key; });
            return it == records.end() || it->id != id ? nullptr : &*it;
        }
        // For table ids 30, 10, 20 `idOrder` is 1, 2, 0: a search for 20 stops at its second
        // place, which leads to record 2.
        const auto it = std::lower_bound(idOrder.begin(), idOrder.end(), id,
                                         [this](uint32_t index, int32_t key) { return records[index].id < key; });
        if (it == idOrder.end() || records[*it].id != id) return nullptr;
        return &records[*it];
    }

    // The records as whole entries, names copied, for the patcher.
    std::vector<Lumo3Entry> Entries() const {
        std::vector<Lumo3Entry> entries;
        entries.reserve(records.size());
        for (const Lumo3Record& r : records) entries.push_back(Lumo3Layout::ToEntry(Table(), r));
        return entries;
    }
};

// Holds no descriptor or table, since each patch reads the package again from its path.
struct PatchTarget {
    std::string path;
};

struct Registry {
    std::mutex lock;  // guards everything below; held only to look up or change the maps
    std::string dataPath;
    std::unordered_map<uintptr_t, std::shared_ptr<const Package>> packages;
    std::unordered_map<uintptr_t, std::shared_ptr<PatchTarget>> patchTargets;
    // Counts up from 1, so a null handle matches no entry and a closed handle is not given to a
    // later package. Both maps draw from it, so a reading handle is not found among the patching
    // ones, or the other way round.
    uintptr_t nextToken = 1;
};

// Built on first use; C++ makes that safe when several threads arrive together.
Registry& Reg() {
    static Registry registry;
    return registry;
}

// A handle is a number dressed as a pointer and must not be dereferenced. A stale one just misses
// in the map.
uintptr_t Token(void* handle) { return reinterpret_cast<uintptr_t>(handle); }
void* Handle(uintptr_t token) { return reinterpret_cast<void*>(token); }

// The reference is copied under the lock, so the package stays open for this caller even if
// another thread closes the handle. The lock is gone by the time the error is logged.
std::shared_ptr<const Package> FindPackage(void* pkg, std::string_view op) {
    if (pkg) {
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        const auto it = r.packages.find(Token(pkg));
        if (it != r.packages.end()) return it->second;
    }
    LogError(op, pkg ? "unknown or closed package handle" : "null package handle");
    return nullptr;
}

// The record belongs to `p`; the caller must keep its reference while using it.
const Lumo3Record* FindEntry(const Package& p, int32_t id, std::string_view op) {
    const Lumo3Record* e = p.Find(id);
    if (!e) LogError(op, "no file id " + std::to_string(id) + " in " + p.path);
    return e;
}

// Reads and checks the header and file table; null (logged) for anything that is not
// a whole, well-formed package.
std::unique_ptr<Package> Load(const std::string& path, std::string_view op) {
    auto p = std::make_unique<Package>();
    p->path = path;
    std::string error;
    p->fd = FileIo::OpenRegular(path, p->fileSize, error);
    if (p->fd < 0) {
        LogError(op, error);
        return nullptr;
    }
    uint8_t head[Lumo3Layout::kHeaderSize];
    // A file shorter than a header is read as far as it goes, and ParseHeader then names the
    // fault.
    const size_t headSize = static_cast<size_t>(std::min<uint64_t>(p->fileSize, sizeof head));
    Lumo3Header header;
    if (!FileIo::ReadAt(p->fd, head, headSize, 0)) {
        // From here on a non-empty `error` is what marks failure; both parsers fill it when they
        // refuse.
        error = "cannot read the header";
    } else if (Lumo3Layout::ParseHeader(std::span<const uint8_t>(head, headSize), p->fileSize, header, error)) {
        // Every byte is read over: no need to clear the buffer first.
        p->table = std::make_unique_for_overwrite<uint8_t[]>(header.tableSize);
        // Set before Table() is called, which builds its span from this and the pointer.
        p->tableSize = header.tableSize;
        if (!FileIo::ReadAt(p->fd, p->table.get(), header.tableSize, Lumo3Layout::kHeaderSize)) {
            error = "cannot read the file table";
        } else if (Lumo3Layout::ParseTable(p->Table(), header, p->fileSize, p->records, p->idOrder, error)) {
            error.clear();
        }
    }
    if (!error.empty()) {
        LogError(op, "bad package " + path + ": " + error);
        return nullptr;
    }
    return p;
}

// Takes over a fully loaded package. From here it is shared as const, which is what lets readers
// do without a lock.
void* Register(std::unique_ptr<Package> p) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    const uintptr_t token = r.nextToken++;
    r.packages.emplace(token, std::shared_ptr<const Package>(std::move(p)));
    return Handle(token);
}

// "<package>!assets/<name>" names a file of the application package folder.
bool ResolvePath(std::string_view pkgPath, std::string& path, std::string& error) {
    // A path without the marker is used as it stands.
    const size_t marker = pkgPath.find(kAssetsMarker);
    if (marker == std::string_view::npos) {
        path.assign(pkgPath);
        return true;
    }
    std::string folder(pkgPath.substr(0, marker));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string_view name = pkgPath.substr(marker + kAssetsMarker.size());
    // For "/app/!assets/ui/a.lumo3" the folder is trimmed to "/app", so "/app/assets" and
    // "ui/a.lumo3" are joined.
    if (!PathCheck::Join(folder + "/assets", name, path)) {
        error = "refused unsafe name in application package path: " + std::string(name);
        return false;
    }
    return true;
}

// Callers do this before anything can fail, so the output is set on the error paths too. A null
// pointer is allowed.
int32_t* SetOffset(int32_t* offset) {
    if (offset) *offset = 0;
    return offset;
}

// Nothing may escape into the caller, which is not C++ on the device.
template <class R, class F>
R Guard(std::string_view op, R failed, F&& body) noexcept {
    // Logging builds strings and can itself throw, so it gets its own catch; an exception leaving
    // a noexcept function would end the process.
    try {
        return body();
    } catch (const std::exception& e) {
        try {
            LogError(op, std::string("unexpected error: ") + e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            LogError(op, "unexpected error");
        } catch (...) {
        }
    }
    return failed;
}

template <class F>
void GuardVoid(std::string_view op, F&& body) noexcept {
    // Guard needs a result to return, so a dummy 0 stands in for void.
    Guard(op, 0, [&] {
        body();
        return 0;
    });
}

// Uses malloc to match the free in destroyBuffer. One byte is asked for in place of none because
// malloc(0) may return null, which callers here take as out of memory.
uint8_t* AllocBuffer(size_t size) { return static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size)); }

bool NameUnder(std::string_view name, std::string_view folder) {
    if (folder.empty()) return true;
    // With folder "ui", "ui/a.png" passes, while "uix/a" has an x where the slash should be and
    // "ui" is too short. The length test comes first so that the index is in range.
    if (name.size() <= folder.size() || name[folder.size()] != '/') return false;
    return engine::AssetPath::StartsWithIgnoreCase(name, folder);
}

}  // namespace

LumoNative::PkgFunction LumoNative::getPkgFunction(int32_t funcIdx) {
    // The functions have different signatures, so the caller must cast the pointer back to the
    // right one before calling it.
    auto as = [](auto fn) { return reinterpret_cast<PkgFunction>(fn); };
    switch (static_cast<FuncIndex>(funcIdx)) {
        case FuncIndex::initPkgSystem: return as(&initPkgSystem);
        case FuncIndex::openPkg: return as(&openPkg);
        case FuncIndex::openPkgInAssets: return as(&openPkgInAssets);
        case FuncIndex::closePkg: return as(&closePkg);
        case FuncIndex::listPkgFile: return as(&listPkgFile);
        case FuncIndex::getAllFileInfo: return as(&getAllFileInfo);
        case FuncIndex::getFileContent: return as(&getFileContent);
        case FuncIndex::getFileSize: return as(&getFileSize);
        case FuncIndex::readBuffer: return as(&readBuffer);
        case FuncIndex::getFileIntoBuffer: return as(&getFileIntoBuffer);
        case FuncIndex::getRawFileInfo: return as(&getRawFileInfo);
        case FuncIndex::destroyBuffer: return as(&destroyBuffer);
        case FuncIndex::releaseAllPkg: return as(&releaseAllPkg);
        case FuncIndex::countOfFileOpened: return as(&countOfFileOpened);
        case FuncIndex::openPackage: return as(&openPackage);
        case FuncIndex::applyPatch: return as(&applyPatch);
        case FuncIndex::closePackage: return as(&closePackage);
    }
    LogError("getPkgFunction", "unknown function index " + std::to_string(funcIdx));
    return nullptr;
}

void LumoNative::initPkgSystem(const char* dataPath) {
    GuardVoid("initPkgSystem", [&] {
        // Null becomes an empty path, which openPkgInAssets reports as not set. Packages already
        // open are not affected by a new path.
        std::string path = dataPath ? dataPath : "";
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        r.dataPath = std::move(path);
    });
}

void* LumoNative::openPkg(const char* pkgPath, int32_t* offset) {
    SetOffset(offset);
    return Guard("openPkg", static_cast<void*>(nullptr), [&]() -> void* {
        if (!pkgPath || !*pkgPath) {
            LogError("openPkg", "empty package path");
            return nullptr;
        }
        std::string path, error;
        if (!ResolvePath(pkgPath, path, error)) {
            LogError("openPkg", error);
            return nullptr;
        }
        std::unique_ptr<Package> p = Load(path, "openPkg");
        // Loading is done without the registry lock, so a slow open does not hold up calls on
        // other packages.
        return p ? Register(std::move(p)) : nullptr;
    });
}

void* LumoNative::openPkgInAssets(const char* pkgFileName, int32_t* offset) {
    SetOffset(offset);
    return Guard("openPkgInAssets", static_cast<void*>(nullptr), [&]() -> void* {
        // Copied out under the lock, so that the file work below runs without it.
        std::string dataPath;
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> guard(r.lock);
            dataPath = r.dataPath;
        }
        if (dataPath.empty()) {
            LogError("openPkgInAssets", "no application package path (initPkgSystem not called)");
            return nullptr;
        }
        const std::string_view name = pkgFileName ? pkgFileName : "";
        std::string path;
        if (!PathCheck::Join(dataPath + "/" + std::string(kAssetsFolder), name, path)) {
            LogError("openPkgInAssets", "refused package name \"" + std::string(name) + "\"");
            return nullptr;
        }
        // Packages are separate files of the application package folder: offset 0.
        std::unique_ptr<Package> p = Load(path, "openPkgInAssets");
        return p ? Register(std::move(p)) : nullptr;
    });
}

void LumoNative::closePkg(void* pkg) {
    GuardVoid("closePkg", [&] {
        // Declared outside the locked block, so that if this is the last reference, the file is
        // closed after the lock is released.
        std::shared_ptr<const Package> closing;
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> guard(r.lock);
            const auto it = r.packages.find(Token(pkg));
            if (it != r.packages.end()) {
                closing = std::move(it->second);
                r.packages.erase(it);
            }
        }
        // A read still running on a loader thread holds its own reference; the file
        // closes when that read ends.
        if (!closing) LogError("closePkg", pkg ? "unknown or closed package handle" : "null package handle");
    });
}

// Lists the names under a folder, each ended by a NUL, and returns the total bytes. The names "a"
// and "ui/b" with an empty folder give 2 + 5 = 7. No match gives 0 and still a buffer, which the
// caller hands to destroyBuffer like a full one.
int32_t LumoNative::listPkgFile(void* pkg, const char* path, char** text) {
    if (text) *text = nullptr;
    return Guard("listPkgFile", kErrorArgument, [&]() -> int32_t {
        if (!text) {
            LogError("listPkgFile", "no output pointer");
            return kErrorArgument;
        }
        const auto p = FindPackage(pkg, "listPkgFile");
        if (!p) return kErrorHandle;
        std::string_view folder = path ? path : "";
        while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
        // Sized first, so the listing is written once into the buffer handed out.
        size_t size = 0;
        for (const Lumo3Record& r : p->records) {
            if (NameUnder(p->Name(r), folder)) size += r.nameLength + 1u;
        }
        // The size goes back as int32, so a listing that does not fit is refused before it is
        // allocated.
        if (size > static_cast<size_t>(INT32_MAX)) return kErrorArgument;
        uint8_t* buffer = AllocBuffer(size);
        if (!buffer) {
            LogError("listPkgFile", "out of memory");
            return kErrorRead;
        }
        uint8_t* w = buffer;
        for (const Lumo3Record& r : p->records) {
            const std::string_view name = p->Name(r);
            // Must be the same test as in the sizing loop, or the copy would overrun the buffer.
            // The records do not change after opening, so both loops pick the same names.
            if (!NameUnder(name, folder)) continue;
            std::memcpy(w, name.data(), name.size());
            w[name.size()] = 0;
            w += name.size() + 1;
        }
        *text = reinterpret_cast<char*>(buffer);
        return static_cast<int32_t>(size);
    });
}

// Builds a record count of four bytes, then id, kind, name length and name for each record in
// table order. Names of 1 and 4 bytes give 4 + 7 + 10 = 21 bytes. The total is not returned, so a
// caller steps through by the name lengths.
uint8_t* LumoNative::getAllFileInfo(void* pkg) {
    return Guard("getAllFileInfo", static_cast<uint8_t*>(nullptr), [&]() -> uint8_t* {
        const auto p = FindPackage(pkg, "getAllFileInfo");
        if (!p) return nullptr;
        size_t size = 4;
        for (const Lumo3Record& r : p->records) size += Lumo3Layout::kInfoFixedSize + r.nameLength;
        uint8_t* buffer = AllocBuffer(size);
        if (!buffer) {
            LogError("getAllFileInfo", "out of memory");
            return nullptr;
        }
        Lumo3Layout::PutU32(buffer, static_cast<uint32_t>(p->records.size()));
        // A table record starts with the id, kind, name length and name, just as the
        // list hands them out.
        uint8_t* w = buffer + 4;
        const uint8_t* table = p->table.get();
        for (const Lumo3Record& r : p->records) {
            const size_t n = Lumo3Layout::kInfoFixedSize + r.nameLength;
            // One copy takes all four fields, as they lie together in the table; the offset and
            // size behind the name are left out.
            std::memcpy(w, table + r.at, n);
            w += n;
        }
        return buffer;
    });
}

// `starIdx` is a file id and not a position in the table. On success the caller owns the buffer
// and releases it with destroyBuffer; on failure the output stays null.
int32_t LumoNative::getFileContent(void* pkg, int32_t starIdx, uint8_t** fileContent) {
    if (fileContent) *fileContent = nullptr;
    return Guard("getFileContent", kErrorRead, [&]() -> int32_t {
        if (!fileContent) {
            LogError("getFileContent", "no output pointer");
            return kErrorArgument;
        }
        const auto p = FindPackage(pkg, "getFileContent");
        if (!p) return kErrorHandle;
        const Lumo3Record* e = FindEntry(*p, starIdx, "getFileContent");
        if (!e) return kErrorFileId;
        uint8_t* buffer = AllocBuffer(e->size);
        if (!buffer) {
            LogError("getFileContent", "out of memory for " + p->NameText(*e));
            return kErrorRead;
        }
        if (!FileIo::ReadAt(p->fd, buffer, e->size, e->offset)) {
            // The buffer has not been handed out yet, so it must be freed here.
            std::free(buffer);
            LogError("getFileContent", "short read of " + p->NameText(*e) + " in " + p->path);
            return kErrorRead;
        }
        *fileContent = buffer;
        return static_cast<int32_t>(e->size);
    });
}

int32_t LumoNative::getFileSize(void* pkg, int32_t starIdx) {
    return Guard("getFileSize", kErrorRead, [&]() -> int32_t {
        const auto p = FindPackage(pkg, "getFileSize");
        if (!p) return kErrorHandle;
        const Lumo3Record* e = FindEntry(*p, starIdx, "getFileSize");
        // The cast keeps the value: Load refuses a package over 0x7FFFFFFF bytes, and an entry
        // lies inside its package.
        return e ? static_cast<int32_t>(e->size) : kErrorFileId;
    });
}

// Reads part of an entry into the caller's memory and returns how many bytes were copied, which
// may be fewer than the buffer holds.
int32_t LumoNative::readBuffer(void* pkg, int32_t starIdx, int32_t offset, uint8_t* buffer, int32_t bufferSize) {
    return Guard("readBuffer", kErrorRead, [&]() -> int32_t {
        const auto p = FindPackage(pkg, "readBuffer");
        if (!p) return kErrorHandle;
        const Lumo3Record* e = FindEntry(*p, starIdx, "readBuffer");
        if (!e) return kErrorFileId;
        // The negative test comes before the cast, which would turn -1 into a huge number. An
        // offset equal to the size is allowed and reads 0 bytes.
        if (offset < 0 || static_cast<uint32_t>(offset) > e->size || bufferSize < 0 || (!buffer && bufferSize > 0)) {
            LogError("readBuffer", "offset " + std::to_string(offset) + " or buffer size " +
                                       std::to_string(bufferSize) + " out of range for " + p->NameText(*e));
            return kErrorArgument;
        }
        // With 100 bytes in the entry, offset 90 and a buffer of 32, this gives 10, so the read
        // does not run into the next entry.
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(bufferSize), e->size - static_cast<uint32_t>(offset));
        if (!FileIo::ReadAt(p->fd, buffer, n, static_cast<uint64_t>(e->offset) + static_cast<uint32_t>(offset))) {
            LogError("readBuffer", "short read of " + p->NameText(*e) + " in " + p->path);
            return kErrorRead;
        }
        return static_cast<int32_t>(n);
    });
}

int32_t LumoNative::getFileIntoBuffer(void* pkg, int32_t starIdx, uint8_t* buffer, int32_t bufferSize) {
    return Guard("getFileIntoBuffer", kErrorRead, [&]() -> int32_t {
        const auto p = FindPackage(pkg, "getFileIntoBuffer");
        if (!p) return kErrorHandle;
        const Lumo3Record* e = FindEntry(*p, starIdx, "getFileIntoBuffer");
        if (!e) return kErrorFileId;
        // Takes the whole entry or nothing, unlike readBuffer. A null buffer will do for an empty
        // entry.
        if (bufferSize < 0 || static_cast<uint32_t>(bufferSize) < e->size || (!buffer && e->size > 0)) {
            LogError("getFileIntoBuffer", "buffer of " + std::to_string(bufferSize) + " bytes cannot hold " +
                                              p->NameText(*e) + " (" + std::to_string(e->size) + " bytes)");
            return kErrorArgument;
        }
        if (!FileIo::ReadAt(p->fd, buffer, e->size, e->offset)) {
            LogError("getFileIntoBuffer", "short read of " + p->NameText(*e) + " in " + p->path);
            return kErrorRead;
        }
        return static_cast<int32_t>(e->size);
    });
}

int32_t LumoNative::getRawFileInfo(void* pkg, int32_t starIdx) {
    return Guard("getRawFileInfo", kErrorRead, [&]() -> int32_t {
        const auto p = FindPackage(pkg, "getRawFileInfo");
        if (!p) return kErrorHandle;
        const Lumo3Record* e = FindEntry(*p, starIdx, "getRawFileInfo");
        // Counted from the start of the package file, so a caller can read the bytes there itself.
        return e ? static_cast<int32_t>(e->offset) : kErrorFileId;
    });
}

// Releases buffers from listPkgFile, getAllFileInfo and getFileContent; null is allowed.
void LumoNative::destroyBuffer(void* pointer) { std::free(pointer); }

void LumoNative::releaseAllPkg() {
    GuardVoid("releaseAllPkg", [] {
        // Declared before the guard so that it is destroyed after it: the files close once the
        // lock is free. Packages still being read stay open until those reads end, and patching
        // handles are not touched.
        std::unordered_map<uintptr_t, std::shared_ptr<const Package>> closing;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        closing.swap(r.packages);
    });
}

int32_t LumoNative::countOfFileOpened() {
    return Guard("countOfFileOpened", 0, [] {
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        // Counts open handles: a file opened twice counts as two, and a closed package that a read
        // still holds is not counted.
        return static_cast<int32_t>(r.packages.size());
    });
}

void* LumoNative::openPackage(const char* pkgPath) {
    return Guard("openPackage", static_cast<void*>(nullptr), [&]() -> void* {
        if (!pkgPath || !*pkgPath) {
            LogError("openPackage", "empty package path");
            return nullptr;
        }
        // Only a package that reads whole may be patched.
        if (!Load(pkgPath, "openPackage")) return nullptr;
        auto target = std::make_shared<PatchTarget>();
        target->path = pkgPath;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.lock);
        const uintptr_t token = r.nextToken++;
        r.patchTargets.emplace(token, std::move(target));
        return Handle(token);
    });
}

bool LumoNative::applyPatch(void* pkg, const char* patchPath) {
    return Guard("applyPatch", false, [&]() -> bool {
        std::shared_ptr<PatchTarget> target;
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> guard(r.lock);
            const auto it = r.patchTargets.find(Token(pkg));
            // A shared copy, so closePackage on another thread cannot take the target away during
            // the patch.
            if (it != r.patchTargets.end()) target = it->second;
        }
        if (!target) {
            LogError("applyPatch", pkg ? "unknown or closed patching handle" : "null patching handle");
            return false;
        }
        if (!patchPath || !*patchPath) {
            LogError("applyPatch", "empty patch path");
            return false;
        }
        // The package is read again: an earlier patch may have replaced it.
        const std::unique_ptr<Package> current = Load(target->path, "applyPatch");
        if (!current) return false;
        // `ops` and `entries` point into `bytes`, and kept entries read through the descriptor of
        // `current`, so all of these must live until Write returns.
        std::vector<uint8_t> bytes;
        std::vector<Lumo3PatchOp> ops;
        std::vector<Lumo3Writer::Entry> entries;
        const std::vector<Lumo3Entry> currentEntries = current->Entries();
        std::string error;
        // Each step fills what the next one needs, and the first failure stops the chain with its
        // reason in `error`. The package file is not written before the last step, so a bad patch
        // leaves it alone.
        if (!FileIo::ReadFile(patchPath, Lumo3Layout::kMaxPackageSize, bytes, error) ||
            !Lumo3Patch::Parse(bytes, ops, error) ||
            !Lumo3Patch::Apply(currentEntries, current->fd, ops, entries, error) ||
            !Lumo3Writer::Write(target->path, entries, error)) {
            LogError("applyPatch", "patch " + std::string(patchPath) + " not applied to " + target->path + ": " + error);
            return false;
        }
        // Packages opened earlier through openPkg keep the table and descriptor they were opened
        // with; the new content is seen by opening again.
        return true;
    });
}

void LumoNative::closePackage(void* pkg) {
    GuardVoid("closePackage", [&] {
        Registry& r = Reg();
        std::unique_lock<std::mutex> guard(r.lock);
        if (r.patchTargets.erase(Token(pkg)) == 0) {
            // Released before logging, so that other threads do not wait for the log.
            guard.unlock();
            LogError("closePackage", pkg ? "unknown or closed patching handle" : "null patching handle");
        }
    });
}

}  // namespace host
