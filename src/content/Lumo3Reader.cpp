/*
 * Opening a package here turns its file list into entries of one shared path directory, and every
 * later read goes from such an entry to the native library by package handle and block index. Both
 * open functions end in `Register`, which keeps the package for `clear` and enters its files. Each
 * file entry holds a shared pointer to its package, so the object with the handle outlives the
 * directory while a caller keeps an entry. Lookup depends on the hash and the equality of
 * `PkgPathComparer` agreeing about case.
 */
#include "content/Lumo3Reader.h"

#include "content/AssetBundleUri.h"
#include "content/AssetSignature.h"
#include "content/PkgFileList.h"
#include "content/PkgFunctions.h"
#include "engine/AssetPath.h"
#include "engine/Debug.h"
#include "host/PathCheck.h"
#include "platform/qv_gameware.h"

namespace quillon {
namespace {

// Only A to Z change, so bytes of multi-byte UTF-8 characters pass through untouched.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// FNV-1a over the folded bytes. Paths that compare equal must hash equal, so the folding has to
// match `EqualsIgnoreCase`: "Data/A.txt" and "data/a.TXT" land in the same bucket.
size_t Lumo3Reader::PkgPathComparer::operator()(std::string_view s) const {
    size_t h = 14695981039346656037ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(Fold(c));
        h *= 1099511628211ull;
    }
    return h;
}

bool Lumo3Reader::PkgPathComparer::operator()(std::string_view a, std::string_view b) const {
    return engine::AssetPath::EqualsIgnoreCase(a, b);
}

// --- Lumo3File

std::optional<std::vector<uint8_t>> Lumo3Reader::Lumo3File::getFile() const {
    uint8_t* data = nullptr;
    const int32_t size = PkgFunctions::getFileContent(pkg->rawPtr(), blockIdx, data);
    // A null buffer counts as a failed read even when the size is 0.
    if (size < 0 || !data) return std::nullopt;
    // The bytes are copied first because the library's buffer is gone after the release below.
    std::vector<uint8_t> copy(data, data + size);
    PkgFunctions::destroyBuffer(data);
    return copy;
}

// Nothing is copied here, so the buffer belongs to the caller even though the entry keeps no note
// of it.
int32_t Lumo3Reader::Lumo3File::getDataPtr(uint8_t*& data) const {
    return PkgFunctions::getFileContent(pkg->rawPtr(), blockIdx, data);
}

int32_t Lumo3Reader::Lumo3File::getFile(uint8_t* buffer, int32_t bufferSize) const {
    return PkgFunctions::getFileIntoBuffer(pkg->rawPtr(), blockIdx, buffer, bufferSize);
}

int32_t Lumo3Reader::Lumo3File::getSize() const { return PkgFunctions::getFileSize(pkg->rawPtr(), blockIdx); }

int32_t Lumo3Reader::Lumo3File::readBuffer(int32_t offset, uint8_t* buffer, int32_t bufferSize) const {
    return PkgFunctions::readBuffer(pkg->rawPtr(), blockIdx, offset, buffer, bufferSize);
}

// The vector's current size is the number of bytes asked for, so the caller sizes it beforehand;
// it is not resized to the result.
int32_t Lumo3Reader::Lumo3File::readBuffer(int32_t offset, std::vector<uint8_t>& buffer) const {
    // Checked before the narrowing cast, which could otherwise turn a large size into a negative
    // one.
    if (buffer.size() > static_cast<size_t>(INT32_MAX)) return -1;
    return readBuffer(offset, buffer.data(), static_cast<int32_t>(buffer.size()));
}

// The library counts from the start of the package, so the package's own position in its holder is
// added: raw 4096 in a package at 1000 gives 5096. A raw offset of 0 counts as none.
bool Lumo3Reader::Lumo3File::getFileInfo(int32_t& offset, std::string& fullName) const {
    const int32_t raw = PkgFunctions::getRawFileInfo(pkg->rawPtr(), blockIdx);
    if (raw <= 0) {
        offset = 0;
        fullName.clear();
        return false;
    }
    offset = raw + pkg->baseOffset();
    fullName = pkg->pkgPath();
    return true;
}

// --- Package

std::shared_ptr<Lumo3Reader::Package> Lumo3Reader::Package::open(const std::string& pkgPath) {
    int32_t offset = 0;
    void* handle = PkgFunctions::openPkg(pkgPath, offset);
    if (!handle) return nullptr;
    return std::make_shared<Package>(handle, offset, pkgPath);
}

// With a nonzero offset the holder is the application package itself, and `baseOffset` leads to
// the package inside it.
std::shared_ptr<Lumo3Reader::Package> Lumo3Reader::Package::openInAssets(const std::string& pkgPath) {
    int32_t offset = 0;
    void* handle = PkgFunctions::openPkgInAssets(pkgPath, offset);
    if (!handle) return nullptr;
    // At offset 0 the package is a file of its own inside the application package; it is
    // named the way the engine opens files there, so embedded bundles can be opened in it.
    std::string holder = offset != 0 ? qv_gameware::dataPath
                                     : qv_gameware::dataPath + std::string(engine::AssetPath::kAssetsMarker) + pkgPath;
    return std::make_shared<Package>(handle, offset, std::move(holder));
}

std::optional<std::vector<std::shared_ptr<Lumo3Reader::Lumo3File>>> Lumo3Reader::Package::getAllAccessInfo() {
    PkgFileList list;
    if (!list.Open(mRawPtr)) return std::nullopt;
    std::vector<std::shared_ptr<Lumo3File>> files;
    files.reserve(static_cast<size_t>(list.count()));
    // Works only because `open` and `openInAssets` create the package through `make_shared`; every
    // file made below shares this ownership.
    const std::shared_ptr<Package> self = shared_from_this();
    PkgFileList::Record r;
    while (list.Next(r)) {
        // Entries whose names are empty or do not decode are left out without a log line.
        if (!PkgFileList::IsUtf8Name(r.name)) continue;
        // The name is copied into a string because the record's view points into the list, which
        // is released when this function returns.
        files.push_back(std::make_shared<Lumo3File>(std::string(r.name), self, r.id, r.kind));
    }
    // A list that ends early is reported, and the files read up to that point are still returned.
    if (list.cutShort()) {
        engine::Debug::LogError("package file list cut short after " + std::to_string(list.visited()) + " of " +
                                std::to_string(list.count()) + " files : " + mPkgPath);
    }
    return files;
}

std::optional<std::vector<std::string>> Lumo3Reader::Package::listFile(const std::string& dirPath) const {
    char* text = nullptr;
    const int32_t length = PkgFunctions::listPkgFile(mRawPtr, dirPath, text);
    if (length < 0) return std::nullopt;
    // An empty listing is answered like a failed one, but its buffer still has to be released.
    if (length == 0) {
        PkgFunctions::destroyBuffer(text);
        return std::nullopt;
    }
    const std::string all(text, static_cast<size_t>(length));
    PkgFunctions::destroyBuffer(text);
    std::vector<std::string> names;
    size_t start = 0;
    // The text is split at zero bytes and the rest after the last one is always added: "a\0b"
    // gives "a" and "b", while "a\0b\0" also gives a final empty name.
    while (true) {
        const size_t zero = all.find('\0', start);
        if (zero == std::string::npos) {
            names.push_back(all.substr(start));
            break;
        }
        names.push_back(all.substr(start, zero - start));
        start = zero + 1;
    }
    return names;
}

void Lumo3Reader::Package::close() { PkgFunctions::closePkg(mRawPtr); }

// --- Lumo3Reader

void Lumo3Reader::initPkgSystem() { PkgFunctions::initPkgSystem(qv_gameware::dataPath); }

// Keeps the package before reading its list, so `clear` closes it even when no list comes. That
// case is logged but still counts as opened.
bool Lumo3Reader::Register(const std::shared_ptr<Package>& pkg, std::string_view shownName) {
    allPkgOpened.push_back(pkg);
    auto files = pkg->getAllAccessInfo();
    if (!files) {
        engine::Debug::LogError("file list is null: " + std::string(shownName));
        return true;
    }
    for (auto& file : *files) {
        auto it = mPath2FileDict.find(std::string_view(file->path()));
        if (it != mPath2FileDict.end()) {
            // Only the file is replaced; the key keeps its first spelling. After "Data/a" and then
            // "data/A", `getAllFiles` shows "Data/a" while the entry's own `path` is "data/A".
            it->second = std::move(file);
        } else {
            // Copied out before `file` is moved, since the path lives inside the entry.
            std::string key = file->path();
            mPath2FileDict.emplace(std::move(key), std::move(file));
        }
    }
    return true;
}

bool Lumo3Reader::openPkg(std::string_view pkgFileName) {
    std::string path;
    if (!host::PathCheck::Join(AssetBundleUri::m_dir_update(), pkgFileName, path)) {
        engine::Debug::LogError("refused package name: " + std::string(pkgFileName));
        return false;
    }
    std::string error;
    // Verification comes before the library opens the file, so a package that fails it adds
    // nothing to the directory.
    if (!AssetSignature::VerifyUpdateFile(path, error)) {
        engine::Debug::LogError("unverified package left closed: " + path + " (" + error + ")");
        return false;
    }
    const std::shared_ptr<Package> pkg = Package::open(path);
    return pkg ? Register(pkg, path) : false;
}

bool Lumo3Reader::openPkgInAssets(std::string_view pkgFileName) {
    const std::shared_ptr<Package> pkg = Package::openInAssets(std::string(pkgFileName));
    return pkg ? Register(pkg, pkgFileName) : false;
}

// The order is that of the hash map and therefore unspecified.
std::vector<std::string> Lumo3Reader::getAllFiles() {
    std::vector<std::string> out;
    out.reserve(mPath2FileDict.size());
    for (const auto& [path, file] : mPath2FileDict) out.push_back(path);
    return out;
}

std::shared_ptr<Lumo3Reader::Lumo3File> Lumo3Reader::openFile(std::string_view filePath) {
    const auto it = mPath2FileDict.find(filePath);
    return it == mPath2FileDict.end() ? nullptr : it->second;
}

// The handles are closed one by one before the library-wide release. An entry that a caller still
// holds stays allocated, but its package handle is closed.
void Lumo3Reader::clear() {
    mPath2FileDict.clear();
    for (const auto& pkg : allPkgOpened) pkg->close();
    allPkgOpened.clear();
    PkgFunctions::releaseAllPkg();
}

void Lumo3Reader::destroyBuffer(void* buff) { PkgFunctions::destroyBuffer(buff); }

}  // namespace quillon
