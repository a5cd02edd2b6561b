// Shared helpers of the package-library tests: a temporary folder per test, the
// library's operations fetched through its entry point, packages built in place,
// and a capture of the error lines the library logs.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "engine/Debug.h"
#include "host/Lumo3Layout.h"
#include "host/Lumo3Writer.h"
#include "host/LumoNative.h"

namespace hosttest {

namespace fs = std::filesystem;

// Owns a folder made for one instance and deletes it with everything inside when it goes. The name
// joins the tag, the process id and a counter, so the second folder tagged "host" in process 412
// ends in "host-412-1". Copying is deleted because two owners would each remove the same folder.
class TempDir {
public:
    explicit TempDir(std::string_view tag = "host") {
        // Shared by all instances in the process, and atomic so that folders made on different
        // threads still get different numbers.
        static std::atomic<int> counter{0};
        mPath = fs::temp_directory_path() /
                ("quillon-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // An earlier process with the same id may have left this folder behind, so it is emptied
        // before it is created. Both calls throw on failure, which stops the test before it runs
        // on stale files.
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~TempDir() {
        // The overload with an error code does not report failure by throwing. A destructor is
        // noexcept by default, so an exception leaving it would end the whole test program.
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return mPath; }
    // Gives a string, ready for calls that take one. By the rules of filesystem paths an absolute
    // name replaces the folder instead of being appended to it.
    std::string operator/(std::string_view name) const { return (mPath / name).string(); }

private:
    fs::path mPath;
};

inline std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A file that cannot be opened reads as an empty vector, the same as an empty file. The stream
// buffer iterator takes the raw bytes, white space included.
inline std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Creates the missing parent folders first, since opening a stream does not, and replaces whatever
// the file held.
inline void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One entry of a package to build. It owns its bytes, while the writer's entry merely points at
// them.
struct Item {
    int32_t id;
    uint8_t kind;
    std::string name;
    std::vector<uint8_t> bytes;
};

inline bool MakePackage(const std::string& path, const std::vector<Item>& items) {
    std::vector<host::Lumo3Writer::Entry> entries;
    // The loop must go by reference: each entry keeps a pointer into its item's bytes, which has
    // to stay valid until Write returns. A copy per round would leave those pointers dangling.
    for (const Item& item : items) {
        host::Lumo3Writer::Entry e;
        e.id = item.id;
        e.kind = item.kind;
        e.name = item.name;
        e.size = static_cast<uint32_t>(item.bytes.size());
        e.data = item.bytes.data();
        entries.push_back(e);
    }
    // The writer's message is dropped here, so a caller learns just whether the package was
    // written.
    std::string error;
    return host::Lumo3Writer::Write(path, entries, error);
}

// The operations as a caller of the library sees them.
struct Lib {
    using L = host::LumoNative;
    // Fetches one operation by its index and casts it to F. The cast checks nothing, so the type
    // and the index named in a call must belong together.
    template <class F>
    static F Get(L::FuncIndex index) {
        return reinterpret_cast<F>(L::getPkgFunction(static_cast<int32_t>(index)));
    }
    // These initialisers run for each Lib object, so every operation is fetched again through the
    // entry point when one is made.
    L::InitPkgSystemFn initPkgSystem = Get<L::InitPkgSystemFn>(L::FuncIndex::initPkgSystem);
    L::OpenPkgFn openPkg = Get<L::OpenPkgFn>(L::FuncIndex::openPkg);
    L::OpenPkgInAssetsFn openPkgInAssets = Get<L::OpenPkgInAssetsFn>(L::FuncIndex::openPkgInAssets);
    L::ClosePkgFn closePkg = Get<L::ClosePkgFn>(L::FuncIndex::closePkg);
    L::ListPkgFileFn listPkgFile = Get<L::ListPkgFileFn>(L::FuncIndex::listPkgFile);
    L::GetAllFileInfoFn getAllFileInfo = Get<L::GetAllFileInfoFn>(L::FuncIndex::getAllFileInfo);
    L::GetFileContentFn getFileContent = Get<L::GetFileContentFn>(L::FuncIndex::getFileContent);
    L::GetFileSizeFn getFileSize = Get<L::GetFileSizeFn>(L::FuncIndex::getFileSize);
    L::ReadBufferFn readBuffer = Get<L::ReadBufferFn>(L::FuncIndex::readBuffer);
    L::GetFileIntoBufferFn getFileIntoBuffer = Get<L::GetFileIntoBufferFn>(L::FuncIndex::getFileIntoBuffer);
    L::GetRawFileInfoFn getRawFileInfo = Get<L::GetRawFileInfoFn>(L::FuncIndex::getRawFileInfo);
    L::DestroyBufferFn destroyBuffer = Get<L::DestroyBufferFn>(L::FuncIndex::destroyBuffer);
    L::ReleaseAllPkgFn releaseAllPkg = Get<L::ReleaseAllPkgFn>(L::FuncIndex::releaseAllPkg);
    L::CountOfFileOpenedFn countOfFileOpened = Get<L::CountOfFileOpenedFn>(L::FuncIndex::countOfFileOpened);
    L::OpenPackageFn openPackage = Get<L::OpenPackageFn>(L::FuncIndex::openPackage);
    L::ApplyPatchFn applyPatch = Get<L::ApplyPatchFn>(L::FuncIndex::applyPatch);
    L::ClosePackageFn closePackage = Get<L::ClosePackageFn>(L::FuncIndex::closePackage);

    // The whole content of an entry, or nothing when the read fails.
    bool Read(void* pkg, int32_t id, std::vector<uint8_t>& bytes) const {
        uint8_t* data = nullptr;
        const int32_t size = getFileContent(pkg, id, &data);
        // A negative size means failure. The caller's vector is then left as it was and no buffer
        // is released.
        if (size < 0) return false;
        bytes.assign(data, data + size);
        // The content was copied by the assign above, so the library's buffer can go back now. An
        // entry of size 0 takes this path too and gives an empty vector.
        destroyBuffer(data);
        return true;
    }

    struct Info {
        int32_t id;
        uint8_t kind;
        std::string name;
        // Lets a test compare whole lists of entries in one expectation.
        bool operator==(const Info&) const = default;
    };
    // Decodes one packed block: a 32-bit count, then for each entry a 32-bit id, a kind byte, a
    // name length byte and the name without a terminator. A null block gives an empty list, as
    // does a count of 0.
    std::vector<Info> AllFileInfo(void* pkg) const {
        std::vector<Info> out;
        uint8_t* buffer = getAllFileInfo(pkg);
        if (!buffer) return out;
        const uint32_t count = host::Lumo3Layout::GetU32(buffer);
        const uint8_t* r = buffer + 4;
        for (uint32_t i = 0; i < count; ++i) {
            out.push_back({static_cast<int32_t>(host::Lumo3Layout::GetU32(r)), r[4],
                           std::string(reinterpret_cast<const char*>(r + 6), r[5])});
            // The length byte is still at offset 5 of the current record. With a 5-byte name the
            // record takes 11 bytes, so after the first record at offset 4 the next one starts at
            // 15.
            r += 6 + r[5];
        }
        destroyBuffer(buffer);
        return out;
    }
};

// Error lines the engine log receives on the main thread while this lives.
class ErrorLog {
public:
    ErrorLog() {
        // Delivers waiting lines before the hook exists, so that errors queued earlier are not
        // counted against this test.
        engine::Debug::DeliverQueued();
        // The hook holds a pointer to this object, which is why the object cannot be copied and
        // why the destructor must remove the hook. The text arrives as a view and is stored as an
        // owned string.
        mHook = engine::Debug::AddLogHook([this](std::string_view text, std::string_view, engine::LogType type) {
            if (type == engine::LogType::Error) mLines.emplace_back(text);
        });
    }
    ~ErrorLog() { engine::Debug::RemoveLogHook(mHook); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // Matches part of a line, with case taken into account. An empty part matches as soon as one
    // line has been logged.
    bool Has(std::string_view part) const {
        for (const std::string& line : mLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    size_t count() const { return mLines.size(); }
    void clear() { mLines.clear(); }
    const std::vector<std::string>& lines() const { return mLines; }

private:
    int mHook = 0;
    std::vector<std::string> mLines;
};

}  // namespace hosttest
