// Walks the file list a package gives out (`getAllFileInfo`: an int32 count, then per
// file an int32 id, the kind byte, the name length n and n name bytes) without ever
// reading past the list. The library hands the list out without its size, so the size
// is taken from its own listing of the same names (`listPkgFile`: every name and a zero
// byte), which gives 4 + listing length + 5 bytes per name; a record that would end
// past that stops the walk.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillon {

class PkgFileList {
public:
    struct Record {
        int32_t id = 0;
        uint8_t kind = 0;
        std::string_view name;  // the name bytes, inside the list; valid while the list is open
    };

    PkgFileList() = default;
    PkgFileList(const PkgFileList&) = delete;
    PkgFileList& operator=(const PkgFileList&) = delete;
    ~PkgFileList() { Close(); }

    // Fetches the list of `pkg`; false when the library gives none.
    bool Open(void* pkg);
    // Walks a list the caller holds (of `size` bytes) and keeps it.
    void Attach(const uint8_t* buffer, size_t size);
    // Releases the list.
    void Close();

    // The count the list gives (0 when below 1).
    int32_t count() const { return mCount; }
    // The most records the walk can yield: the count, or fewer when the list is too short
    // to hold that many (every record takes at least 7 bytes).
    size_t capacity() const;
    // The next record; false after the last one, or when the next one would run past the
    // list, which `cutShort` then tells.
    bool Next(Record& record);
    bool cutShort() const { return mCutShort; }
    // Whether a record's name decodes as UTF-8 (through a 256-unit scratch array: names
    // are at most 255 bytes).
    static bool IsUtf8Name(std::string_view name);
    int32_t visited() const { return mVisited; }

private:
    void Start(const uint8_t* buffer, size_t size);

    uint8_t* mOwned = nullptr;  // from the library, released with destroyBuffer
    const uint8_t* mBuffer = nullptr;
    size_t mSize = 0;
    size_t mAt = 0;
    int32_t mCount = 0;
    int32_t mVisited = 0;
    bool mCutShort = false;
};

}  // namespace quillon
