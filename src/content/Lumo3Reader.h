// A stand-alone reader of package files: a directory of every file of the packages it
// opened, keyed by path ignoring case (a package opened later overrides an earlier one,
// the opposite of the catalogue's rule), with whole and partial reads and raw offsets.
// It works on the native package library directly and never touches the catalogue.
// Packages of the update folder open only when their signature verifies. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillon {

class Lumo3Reader {
public:
    class Package;

    class Lumo3File {
    public:
        Lumo3File(std::string path, std::shared_ptr<Package> pkg, int32_t blockIdx, uint8_t fileType)
            : mPath(std::move(path)), pkg(std::move(pkg)), blockIdx(blockIdx), mFileType(fileType) {}

        const std::string& path() const { return mPath; }
        // The whole kind byte of the package list, both halves.
        uint8_t fileType() const { return mFileType; }

        // A copy of the whole content, or nothing when the read fails.
        std::optional<std::vector<uint8_t>> getFile() const;
        // The size, with a library buffer the caller releases through `Lumo3Reader::destroyBuffer`.
        int32_t getDataPtr(uint8_t*& data) const;
        int32_t getFile(uint8_t* buffer, int32_t bufferSize) const;
        int32_t getSize() const;
        int32_t readBuffer(int32_t offset, uint8_t* buffer, int32_t bufferSize) const;
        int32_t readBuffer(int32_t offset, std::vector<uint8_t>& buffer) const;
        // Where the entry's bytes lie: `offset` from the start of the file `fullName`. False
        // with `fullName` emptied when the library gives no raw offset.
        bool getFileInfo(int32_t& offset, std::string& fullName) const;
        void close() {}

    private:
        std::string mPath;

    public:
        std::shared_ptr<Package> pkg;
        int32_t blockIdx;

    private:
        uint8_t mFileType;
    };

    class Package : public std::enable_shared_from_this<Package> {
    public:
        Package(void* rawPtr, int32_t baseOffset, std::string pkgPath)
            : mRawPtr(rawPtr), mBaseOffset(baseOffset), mPkgPath(std::move(pkgPath)) {}

        void* rawPtr() const { return mRawPtr; }
        int32_t baseOffset() const { return mBaseOffset; }
        // The file that holds the package.
        const std::string& pkgPath() const { return mPkgPath; }

        static std::shared_ptr<Package> open(const std::string& pkgPath);
        static std::shared_ptr<Package> openInAssets(const std::string& pkgPath);
        // Every file of the package list; nothing when the library gives no list.
        std::optional<std::vector<std::shared_ptr<Lumo3File>>> getAllAccessInfo();
        std::optional<std::vector<std::string>> listFile(const std::string& dirPath) const;
        // Closes the library handle (which stays in place, closed).
        void close();

    private:
        void* mRawPtr;
        int32_t mBaseOffset;
        std::string mPkgPath;
    };

    // Paths compare ordinally, ignoring ASCII case.
    struct PkgPathComparer {
        using is_transparent = void;
        size_t operator()(std::string_view s) const;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    static inline std::unordered_map<std::string, std::shared_ptr<Lumo3File>, PkgPathComparer, PkgPathComparer>
        mPath2FileDict;
    static inline std::vector<std::shared_ptr<Package>> allPkgOpened;

    static void initPkgSystem();
    // The package `pkgFileName` of the update folder.
    static bool openPkg(std::string_view pkgFileName);
    static bool openPkgInAssets(std::string_view pkgFileName);
    static std::vector<std::string> getAllFiles();
    static std::shared_ptr<Lumo3File> openFile(std::string_view filePath);
    // Forgets every file, closes every package and releases every package of the library,
    // including those the catalogue holds.
    static void clear();
    static void destroyBuffer(void* buff);

private:
    static bool Register(const std::shared_ptr<Package>& pkg, std::string_view shownName);
};

}  // namespace quillon
