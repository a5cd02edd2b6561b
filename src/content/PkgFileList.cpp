/*
 * Fetches a package's file list and steps through its records within a computed size. `Open` or
 * `Attach` sets the bounds through `Start`, and `Next` then moves one cursor forward until the
 * count is reached or a record does not fit. Both begin with `Close`, so a walker can be reused,
 * but views from the earlier list then lose their backing if the library owned it.
 */
#include "content/PkgFileList.h"

#include <algorithm>
#include <cstring>

#include "app/UTF8.h"
#include "content/AssetNameComparer.h"
#include "content/PkgFunctions.h"

namespace quillon {
namespace {

constexpr size_t kCountSize = 4;
constexpr size_t kRecordFixedSize = 6;  // id, kind, name length

// Assembled byte by byte as little-endian, so records need no alignment.
int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Eight bytes at a time: a byte is zero exactly when adding 0x7F to its low seven bits
// and or-ing the byte itself leaves its top bit clear.
size_t CountZeroBytes(const char* p, size_t size) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    size_t count = 0, at = 0;
    for (; at + 8 <= size; at += 8) {
        uint64_t w;
        std::memcpy(&w, p + at, 8);
        // One bit per zero byte, at the bottom of each byte; the multiply sums the bytes.
        const uint64_t zeros = ~(((w & kLow7) + kLow7) | w | kLow7) >> 7;
        // Byte 0x00 gives 0x7F, inverted and shifted to 1; byte 0x80 gives 0xFF and so 0. The sum
        // is at most 8 and fits the top byte.
        count += static_cast<size_t>((zeros * 0x0101010101010101ull) >> 56);
    }
    for (; at < size; ++at) count += p[at] == 0;
    return count;
}

}  // namespace

bool PkgFileList::Open(void* pkg) {
    Close();
    char* names = nullptr;
    const int32_t namesLength = PkgFunctions::listPkgFile(pkg, "", names);
    size_t nameCount = 0;
    if (namesLength >= 0 && names) nameCount = CountZeroBytes(names, static_cast<size_t>(namesLength));
    if (namesLength >= 0) PkgFunctions::destroyBuffer(names);
    if (namesLength < 0) return false;
    mOwned = PkgFunctions::getAllFileInfo(pkg);
    if (!mOwned) return false;
    // For "a.txt" and "bc" the listing has 9 bytes, giving 4 + 9 + 5 * 2 = 23, equal to 4 + (6 +
    // 5) + (6 + 2). The listing's zero byte stands for the sixth fixed byte.
    Start(mOwned, kCountSize + static_cast<size_t>(namesLength) + (kRecordFixedSize - 1) * nameCount);
    return true;
}

void PkgFileList::Attach(const uint8_t* buffer, size_t size) {
    Close();
    if (buffer) Start(buffer, size);
}

void PkgFileList::Start(const uint8_t* buffer, size_t size) {
    mBuffer = buffer;
    mSize = size;
    // A buffer too short for the count, or a negative count, gives an empty walk.
    mCount = size >= kCountSize ? std::max<int32_t>(GetI32(buffer), 0) : 0;
    mAt = kCountSize;
}

void PkgFileList::Close() {
    if (mOwned) PkgFunctions::destroyBuffer(mOwned);
    mOwned = nullptr;
    mBuffer = nullptr;
    mSize = mAt = 0;
    mCount = mVisited = 0;
    mCutShort = false;
}

size_t PkgFileList::capacity() const {
    // A 23-byte list has room for 19 / 7 = 2 records, whatever count it claims.
    const size_t room = mSize > kCountSize ? (mSize - kCountSize) / (kRecordFixedSize + 1) : 0;
    return std::min(static_cast<size_t>(mCount), room);
}

bool PkgFileList::IsUtf8Name(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (AssetNameComparer::IsAscii(name)) return true;
    char16_t scratch[256];
    return Zuzud::UTF8::Decode(scratch, 256, reinterpret_cast<const uint8_t*>(name.data()),
                               static_cast<int>(name.size())) > 0;
}

bool PkgFileList::Next(Record& record) {
    if (!mBuffer || mVisited >= mCount || mCutShort) return false;
    // Each test guards the next: the subtractions cannot wrap, and the length byte is read only
    // once all six fixed bytes are known to be there.
    if (mSize < mAt || mSize - mAt < kRecordFixedSize || mSize - mAt - kRecordFixedSize < mBuffer[mAt + 5]) {
        mCutShort = true;
        return false;
    }
    const uint8_t* r = mBuffer + mAt;
    record.id = GetI32(r);
    record.kind = r[4];
    record.name = std::string_view(reinterpret_cast<const char*>(r + kRecordFixedSize), r[5]);
    mAt += kRecordFixedSize + r[5];
    ++mVisited;
    return true;
}

}  // namespace quillon
