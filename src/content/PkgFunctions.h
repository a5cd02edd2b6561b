// The native package library's operations, fetched through its one entry point
// `getPkgFunction` once per index on first use and kept for the process. Each wrapper
// answers as a failed call (null, a negative count, false) when the library lacks the
// operation. `getFileContent` and `destroyBuffer` may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

class PkgFunctions {
public:
    static void initPkgSystem(const std::string& dataPath);
    static void* openPkg(const std::string& pkgPath, int32_t& offset);
    static void* openPkgInAssets(const std::string& pkgFileName, int32_t& offset);
    static void closePkg(void* pkg);
    static int32_t listPkgFile(void* pkg, const std::string& path, char*& text);
    static uint8_t* getAllFileInfo(void* pkg);
    static int32_t getFileContent(void* pkg, int32_t starIdx, uint8_t*& fileContent);
    static int32_t getFileSize(void* pkg, int32_t starIdx);
    static int32_t readBuffer(void* pkg, int32_t starIdx, int32_t offset, uint8_t* buffer, int32_t bufferSize);
    static int32_t getFileIntoBuffer(void* pkg, int32_t starIdx, uint8_t* buffer, int32_t bufferSize);
    static int32_t getRawFileInfo(void* pkg, int32_t starIdx);
    static void destroyBuffer(void* pointer);
    static void releaseAllPkg();
    static int32_t countOfFileOpened();
    static void* openPackage(const std::string& pkgPath);
    static bool applyPatch(void* pkg, const std::string& patchPath);
    static void closePackage(void* pkg);
};

}  // namespace quillon
