// The native package library: reads ".lumo3" packages and patches them. The game
// reaches it only through `getPkgFunction`, which hands out one function pointer per
// operation index; the caller casts it to the matching `...Fn` type below.
//
// Package layout, all integers little-endian:
//   header, 16 bytes
//     char[4]  magic "LUM3"     tells a package from any other file at the first read
//     uint16   version (1)      a later layout is refused cleanly instead of misread
//     uint16   flags (0)        reserved; a reader refuses bits it does not know
//     uint32   file count       bounds the table walk; must fit the table size
//     uint32   table size       the table is read in one go, every record must end inside it
//   file table, `file count` records back to back
//     int32    file id          the entry's handle for readers; unique, kept across patches
//     uint8    kind             low four bits file type (raw 0, bundle 1, raw texture 2),
//                               high four bits the load type the catalogue records
//     uint8    name length n    1..255
//     n bytes  name             logical name, UTF-8 without NUL (listings split names at NUL)
//     uint32   data offset      from the start of the package; always past the table, so above 0
//     uint32   data size        offset + size lies inside the file
//   data: every entry's bytes, unaltered and uncompressed, so an embedded bundle
//   opens in place at package offset + data offset
// The first 6 + n bytes of a record are the record `getAllFileInfo` hands out. A
// package stays below 2 GiB because offsets and sizes cross the interface as int32.
//
// Handles are opaque tokens, not addresses: a closed or forged handle is refused and
// logged, never dereferenced. A handle reads the file it opened for as long as it is
// open, so its ids stay stable even when a patch replaces the package on disk.
// `getFileContent` and `destroyBuffer` may run on loader threads and the main thread
// at once on one handle; everything else belongs to the main thread.
//
// On Linux the application package given to `initPkgSystem` is a folder holding
// "assets/"; `openPkgInAssets("x")` and `openPkg("<package>!assets/x")` both open the
// file `<package>/assets/x`, at package offset 0.
#pragma once

#include <cstdint>

namespace host {

class LumoNative {
public:
    enum class FuncIndex : int32_t {
        initPkgSystem = 0,
        openPkg = 1,
        openPkgInAssets = 2,
        closePkg = 3,
        listPkgFile = 4,
        getAllFileInfo = 5,
        getFileContent = 6,
        getFileSize = 7,
        readBuffer = 8,
        getFileIntoBuffer = 9,
        getRawFileInfo = 10,
        destroyBuffer = 11,
        releaseAllPkg = 12,
        countOfFileOpened = 13,
        openPackage = 100,
        applyPatch = 101,
        closePackage = 102,
    };

    using PkgFunction = void (*)();
    using InitPkgSystemFn = void (*)(const char* dataPath);
    using OpenPkgFn = void* (*)(const char* pkgPath, int32_t* offset);
    using OpenPkgInAssetsFn = void* (*)(const char* pkgFileName, int32_t* offset);
    using ClosePkgFn = void (*)(void* pkg);
    using ListPkgFileFn = int32_t (*)(void* pkg, const char* path, char** text);
    using GetAllFileInfoFn = uint8_t* (*)(void* pkg);
    using GetFileContentFn = int32_t (*)(void* pkg, int32_t starIdx, uint8_t** fileContent);
    using GetFileSizeFn = int32_t (*)(void* pkg, int32_t starIdx);
    using ReadBufferFn = int32_t (*)(void* pkg, int32_t starIdx, int32_t offset, uint8_t* buffer, int32_t bufferSize);
    using GetFileIntoBufferFn = int32_t (*)(void* pkg, int32_t starIdx, uint8_t* buffer, int32_t bufferSize);
    using GetRawFileInfoFn = int32_t (*)(void* pkg, int32_t starIdx);
    using DestroyBufferFn = void (*)(void* pointer);
    using ReleaseAllPkgFn = void (*)();
    using CountOfFileOpenedFn = int32_t (*)();
    using OpenPackageFn = void* (*)(const char* pkgPath);
    using ApplyPatchFn = bool (*)(void* pkg, const char* patchPath);
    using ClosePackageFn = void (*)(void* pkg);

    // Negative results of the int32 operations.
    static constexpr int32_t kErrorHandle = -1;    // null, closed or unknown handle
    static constexpr int32_t kErrorFileId = -2;    // no entry with that id
    static constexpr int32_t kErrorArgument = -3;  // offset, size or buffer out of range
    static constexpr int32_t kErrorRead = -4;      // the file ended early or could not be read

    // The operation of that index, or null (logged) for an index the library lacks.
    static PkgFunction getPkgFunction(int32_t funcIdx);

private:
    static void initPkgSystem(const char* dataPath);
    static void* openPkg(const char* pkgPath, int32_t* offset);
    static void* openPkgInAssets(const char* pkgFileName, int32_t* offset);
    static void closePkg(void* pkg);
    // Names under the folder `path` (all names for null or ""), each followed by a zero byte.
    static int32_t listPkgFile(void* pkg, const char* path, char** text);
    static uint8_t* getAllFileInfo(void* pkg);
    static int32_t getFileContent(void* pkg, int32_t starIdx, uint8_t** fileContent);
    static int32_t getFileSize(void* pkg, int32_t starIdx);
    // Up to `bufferSize` bytes from `offset`; the count read, 0 at the end.
    static int32_t readBuffer(void* pkg, int32_t starIdx, int32_t offset, uint8_t* buffer, int32_t bufferSize);
    // The whole content, or kErrorArgument without copying when it does not fit.
    static int32_t getFileIntoBuffer(void* pkg, int32_t starIdx, uint8_t* buffer, int32_t bufferSize);
    static int32_t getRawFileInfo(void* pkg, int32_t starIdx);
    static void destroyBuffer(void* pointer);
    // Closes every handle of `openPkg` and `openPkgInAssets`; patching handles stay.
    static void releaseAllPkg();
    static int32_t countOfFileOpened();
    static void* openPackage(const char* pkgPath);
    // Applies the patch file (layout in Lumo3Patch.h) all or nothing and replaces the
    // package file atomically; handles opened before keep reading the old contents.
    static bool applyPatch(void* pkg, const char* patchPath);
    static void closePackage(void* pkg);
};

}  // namespace host
