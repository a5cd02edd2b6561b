/*
 * Forwards each package operation to a function pointer looked up by index in the native library.
 * The first call of any wrapper fills the whole table, and later calls only read it. Wrappers with
 * an output argument reset it before calling, so callers find null or 0 there when the operation
 * is absent. Buffers that the library hands out go back through `destroyBuffer`.
 */
#include "content/PkgFunctions.h"

#include "host/LumoNative.h"

namespace quillon {
namespace {

using host::LumoNative;

// The cast is unchecked: `F` must be the exact signature of the function behind `index`, or calls
// through the pointer are undefined.
template <class F>
F Fetch(LumoNative::FuncIndex index) {
    return reinterpret_cast<F>(LumoNative::getPkgFunction(static_cast<int32_t>(index)));
}

// Every member pairs one index with its type in its initializer, so building the object does all
// the lookups. A new operation needs its pair here and a null check in its wrapper.
struct Table {
    LumoNative::InitPkgSystemFn initPkgSystem =
        Fetch<LumoNative::InitPkgSystemFn>(LumoNative::FuncIndex::initPkgSystem);
    LumoNative::OpenPkgFn openPkg = Fetch<LumoNative::OpenPkgFn>(LumoNative::FuncIndex::openPkg);
    LumoNative::OpenPkgInAssetsFn openPkgInAssets =
        Fetch<LumoNative::OpenPkgInAssetsFn>(LumoNative::FuncIndex::openPkgInAssets);
    LumoNative::ClosePkgFn closePkg = Fetch<LumoNative::ClosePkgFn>(LumoNative::FuncIndex::closePkg);
    LumoNative::ListPkgFileFn listPkgFile = Fetch<LumoNative::ListPkgFileFn>(LumoNative::FuncIndex::listPkgFile);
    LumoNative::GetAllFileInfoFn getAllFileInfo =
        Fetch<LumoNative::GetAllFileInfoFn>(LumoNative::FuncIndex::getAllFileInfo);
    LumoNative::GetFileContentFn getFileContent =
        Fetch<LumoNative::GetFileContentFn>(LumoNative::FuncIndex::getFileContent);
    LumoNative::GetFileSizeFn getFileSize = Fetch<LumoNative::GetFileSizeFn>(LumoNative::FuncIndex::getFileSize);
    LumoNative::ReadBufferFn readBuffer = Fetch<LumoNative::ReadBufferFn>(LumoNative::FuncIndex::readBuffer);
    LumoNative::GetFileIntoBufferFn getFileIntoBuffer =
        Fetch<LumoNative::GetFileIntoBufferFn>(LumoNative::FuncIndex::getFileIntoBuffer);
    LumoNative::GetRawFileInfoFn getRawFileInfo =
        Fetch<LumoNative::GetRawFileInfoFn>(LumoNative::FuncIndex::getRawFileInfo);
    LumoNative::DestroyBufferFn destroyBuffer =
        Fetch<LumoNative::DestroyBufferFn>(LumoNative::FuncIndex::destroyBuffer);
    LumoNative::ReleaseAllPkgFn releaseAllPkg =
        Fetch<LumoNative::ReleaseAllPkgFn>(LumoNative::FuncIndex::releaseAllPkg);
    LumoNative::CountOfFileOpenedFn countOfFileOpened =
        Fetch<LumoNative::CountOfFileOpenedFn>(LumoNative::FuncIndex::countOfFileOpened);
    LumoNative::OpenPackageFn openPackage = Fetch<LumoNative::OpenPackageFn>(LumoNative::FuncIndex::openPackage);
    LumoNative::ApplyPatchFn applyPatch = Fetch<LumoNative::ApplyPatchFn>(LumoNative::FuncIndex::applyPatch);
    LumoNative::ClosePackageFn closePackage = Fetch<LumoNative::ClosePackageFn>(LumoNative::FuncIndex::closePackage);
};

// Built on first use, from whichever thread gets there first.
const Table& T() {
    // Initialization of a local static is thread-safe: threads that arrive meanwhile wait, and the
    // lookups run once. The table is const afterwards, so reading it needs no lock.
    static const Table table;
    return table;
}

}  // namespace

void PkgFunctions::initPkgSystem(const std::string& dataPath) {
    if (T().initPkgSystem) T().initPkgSystem(dataPath.c_str());
}

// The handle is the result and `offset` says where the package starts in its file; `closePkg`
// takes the handle back.
void* PkgFunctions::openPkg(const std::string& pkgPath, int32_t& offset) {
    offset = 0;
    return T().openPkg ? T().openPkg(pkgPath.c_str(), &offset) : nullptr;
}

void* PkgFunctions::openPkgInAssets(const std::string& pkgFileName, int32_t& offset) {
    offset = 0;
    return T().openPkgInAssets ? T().openPkgInAssets(pkgFileName.c_str(), &offset) : nullptr;
}

void PkgFunctions::closePkg(void* pkg) {
    if (T().closePkg) T().closePkg(pkg);
}

// The result is the length of `text` in bytes, needed because the names are separated by zero
// bytes and `strlen` would stop at the first. An empty `path` is what `PkgFileList` passes to list
// the whole package.
int32_t PkgFunctions::listPkgFile(void* pkg, const std::string& path, char*& text) {
    text = nullptr;
    return T().listPkgFile ? T().listPkgFile(pkg, path.c_str(), &text) : -1;
}

// No size comes with the buffer; `PkgFileList` works it out from `listPkgFile`.
uint8_t* PkgFunctions::getAllFileInfo(void* pkg) { return T().getAllFileInfo ? T().getAllFileInfo(pkg) : nullptr; }

// `starIdx` is the id from the package's file list, which `Lumo3File` keeps as `blockIdx`. The
// buffer remains the library's allocation, so it must not be freed with `delete` or `free`.
int32_t PkgFunctions::getFileContent(void* pkg, int32_t starIdx, uint8_t*& fileContent) {
    fileContent = nullptr;
    return T().getFileContent ? T().getFileContent(pkg, starIdx, &fileContent) : -1;
}

int32_t PkgFunctions::getFileSize(void* pkg, int32_t starIdx) {
    return T().getFileSize ? T().getFileSize(pkg, starIdx) : -1;
}

// The caller provides the memory, so nothing has to be released afterwards; `buffer` must have
// room for `bufferSize` bytes.
int32_t PkgFunctions::readBuffer(void* pkg, int32_t starIdx, int32_t offset, uint8_t* buffer, int32_t bufferSize) {
    return T().readBuffer ? T().readBuffer(pkg, starIdx, offset, buffer, bufferSize) : -1;
}

int32_t PkgFunctions::getFileIntoBuffer(void* pkg, int32_t starIdx, uint8_t* buffer, int32_t bufferSize) {
    return T().getFileIntoBuffer ? T().getFileIntoBuffer(pkg, starIdx, buffer, bufferSize) : -1;
}

// Callers treat 0 as well as -1 as no raw offset.
int32_t PkgFunctions::getRawFileInfo(void* pkg, int32_t starIdx) {
    return T().getRawFileInfo ? T().getRawFileInfo(pkg, starIdx) : -1;
}

// Null is accepted, so callers can release an output pointer without testing whether it was
// filled.
void PkgFunctions::destroyBuffer(void* pointer) {
    if (pointer && T().destroyBuffer) T().destroyBuffer(pointer);
}

void PkgFunctions::releaseAllPkg() {
    if (T().releaseAllPkg) T().releaseAllPkg();
}

// Answers 0 rather than -1 without the operation, so a missing counter looks like no open files.
int32_t PkgFunctions::countOfFileOpened() { return T().countOfFileOpened ? T().countOfFileOpened() : 0; }

// Opens a package for patching. This handle goes to `applyPatch` and `closePackage`, whereas one
// from `openPkg` goes to `closePkg`.
void* PkgFunctions::openPackage(const std::string& pkgPath) {
    return T().openPackage ? T().openPackage(pkgPath.c_str()) : nullptr;
}

bool PkgFunctions::applyPatch(void* pkg, const std::string& patchPath) {
    return T().applyPatch ? T().applyPatch(pkg, patchPath.c_str()) : false;
}

void PkgFunctions::closePackage(void* pkg) {
    if (T().closePackage) T().closePackage(pkg);
}

}  // namespace quillon
