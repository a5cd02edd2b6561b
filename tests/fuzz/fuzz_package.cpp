// Opens arbitrary bytes as a ".lumo3" package through the library's entry point and
// walks everything a caller can reach: the file list, every entry whole and in parts,
// raw offsets and folder listings.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "host/Lumo3Layout.h"
#include "host/LumoNative.h"

namespace {

using host::LumoNative;

template <class F>
F Get(LumoNative::FuncIndex index) {
    // The cast is unchecked, so F must be the function type that belongs to the index. A
    // mismatched pair would compile and then call through the wrong signature.
    return reinterpret_cast<F>(LumoNative::getPkgFunction(static_cast<int32_t>(index)));
}

// The input goes through a real file, as packages do; removed when the fuzzer exits.
const std::string& InputPath() {
    // The path is made once and shared by all runs, so each input overwrites the one before it.
    static const std::string path = fuzzfolder::File("input.lumo3");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The entry points are looked up on the first run only and kept for later inputs.
    static const auto openPkg = Get<LumoNative::OpenPkgFn>(LumoNative::FuncIndex::openPkg);
    static const auto closePkg = Get<LumoNative::ClosePkgFn>(LumoNative::FuncIndex::closePkg);
    static const auto getAllFileInfo = Get<LumoNative::GetAllFileInfoFn>(LumoNative::FuncIndex::getAllFileInfo);
    static const auto getFileContent = Get<LumoNative::GetFileContentFn>(LumoNative::FuncIndex::getFileContent);
    static const auto getFileSize = Get<LumoNative::GetFileSizeFn>(LumoNative::FuncIndex::getFileSize);
    static const auto readBuffer = Get<LumoNative::ReadBufferFn>(LumoNative::FuncIndex::readBuffer);
    static const auto getRawFileInfo = Get<LumoNative::GetRawFileInfoFn>(LumoNative::FuncIndex::getRawFileInfo);
    static const auto listPkgFile = Get<LumoNative::ListPkgFileFn>(LumoNative::FuncIndex::listPkgFile);
    static const auto destroyBuffer = Get<LumoNative::DestroyBufferFn>(LumoNative::FuncIndex::destroyBuffer);

    if (size > (1u << 20)) return 0;
    FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, so openPkg finds the complete input on disk.
    std::fclose(f);

    void* pkg = openPkg(InputPath().c_str(), nullptr);
    // Refusing the bytes is a valid outcome. The checks below hold only for a package that opened.
    if (!pkg) return 0;
    uint8_t* info = getAllFileInfo(pkg);
    if (!info) __builtin_trap();  // an open package always lists its files
    const uint32_t count = host::Lumo3Layout::GetU32(info);
    // The list starts with a four-byte count, and the records follow it directly.
    const uint8_t* r = info + 4;
    uint8_t scratch[64];
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t id = static_cast<int32_t>(host::Lumo3Layout::GetU32(r));
        const uint8_t nameLength = r[5];
        // A record is a four-byte id, one byte not read here, a name length and the name. A
        // three-byte name therefore moves r on by 9.
        r += 6 + nameLength;

        uint8_t* content = nullptr;
        const int32_t got = getFileContent(pkg, id, &content);
        const int32_t fileSize = getFileSize(pkg, id);
        // Both calls must agree on the size, and an empty entry must still give a buffer, which is
        // released below like the others.
        if (got != fileSize || got < 0 || !content) __builtin_trap();
        const int32_t raw = getRawFileInfo(pkg, id);
        // The sum is made in 64 bits so that it cannot wrap. With raw 100 and got 20, the input
        // must hold at least 120 bytes.
        if (raw <= 0 || static_cast<uint64_t>(raw) + static_cast<uint32_t>(got) > size) __builtin_trap();
        // An entry's content must equal the input's own bytes at its raw offset, which the check
        // above has shown to lie inside data.
        if (got > 0 && std::memcmp(content, data + raw, static_cast<size_t>(got)) != 0) __builtin_trap();
        destroyBuffer(content);
        // Partial reads around the end: for a 10-byte entry the first asks for 64 bytes at offset
        // 5, where 5 remain, and the second starts at 11. Their results are ignored; the calls
        // only exercise the bounds handling.
        readBuffer(pkg, id, got / 2, scratch, static_cast<int32_t>(sizeof scratch));
        readBuffer(pkg, id, got + 1, scratch, 1);
    }
    // Released only after the loop, because r walks inside this buffer.
    destroyBuffer(info);

    char* text = nullptr;
    const int32_t listed = listPkgFile(pkg, "", &text);
    if (listed < 0 || !text) __builtin_trap();
    destroyBuffer(text);
    closePkg(pkg);
    return 0;
}
