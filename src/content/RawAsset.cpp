/*
 * Serves loaded content in whichever form a caller asks for: byte vector, UTF-8 string, native
 * byte copy or zero-terminated UTF-16. In the holder classes, a form that has to be built is
 * stored behind a flag or pointer, so later calls reuse it. OnDispose frees the native blocks but
 * leaves vectors and strings in place. RawData and CharData are plain values whose destructors
 * free their buffer. Package buffers go back through PkgFunctions::destroyBuffer, NativeMemory
 * blocks through NativeMemory::Free, and the two must not be mixed.
 */
#include "content/RawAsset.h"

#include <cstring>

#include "app/NativeMemory.h"
#include "app/UTF8.h"
#include "content/PkgFunctions.h"

namespace quillon {
namespace {

using Zuzud::NativeMemory;
using Zuzud::NativeMemoryType;
using Zuzud::UTF8;

void* CopyNative(const uint8_t* p, int32_t c) {
    if (!p || c <= 0) return nullptr;
    void* block = NativeMemory::Alloc(c, NativeMemoryType::None);
    std::memcpy(block, p, static_cast<size_t>(c));
    return block;
}

}  // namespace

// OnDispose runs here and again from OnBeforeDestroy, so an override must tolerate a second call;
// those below do so by nulling what they free.
void RawAsset::Dispose() {
    OnDispose();
    if (!destroyed() && !destroyPending()) engine::Object::Destroy(this);
}

// A UTF-8 byte yields at most one UTF-16 unit, since even a four-byte sequence becomes two, so c
// units plus a terminator are enough. For the three bytes of "é!" it allocates 8 bytes, decodes 2
// units and puts the zero at out[2]. Empty input still gets a buffer holding the terminator; a
// negative count gives null.
char16_t* RawAsset::DecodeChars(const uint8_t* p, int32_t c, int32_t& units) {
    units = 0;
    if (c < 0) return nullptr;
    auto* out = static_cast<char16_t*>(NativeMemory::Alloc(2 * c + 2, NativeMemoryType::AssetBundle));
    units = c > 0 && p ? UTF8::Decode(out, c, p, c) : 0;
    out[units] = 0;
    return out;
}

void RawAsset::FreeNative(void*& p) {
    if (p) NativeMemory::Free(p);
    p = nullptr;
}

void RawAsset::FreeChars() {
    FreeNative(mCharp);
    mCharc = 0;
}

// --- RawAsset_Data

std::string RawAsset_Data::name() const {
    const size_t slash = mFile.find_last_of('/');
    return slash == std::string::npos ? mFile : mFile.substr(slash + 1);
}

const std::vector<uint8_t>* RawAsset_Data::bytes() {
    // Size 0 is tested before the pointer, so an empty entry or an already disposed holder gives
    // an empty vector, while a negative size falls through to null.
    if (mSize == 0) return &BytesEmpty;
    if (!mHasBytes && mData && mSize > 0) {
        mBytes.assign(mData, mData + mSize);
        mHasBytes = true;
    }
    return mHasBytes ? &mBytes : nullptr;
}

const std::string* RawAsset_Data::source() {
    if (!mHasText && mSize >= 0) {
        if (mData && mSize > 0) mText.assign(reinterpret_cast<const char*>(mData), static_cast<size_t>(mSize));
        mHasText = true;
    }
    return mHasText ? &mText : nullptr;
}

const char16_t* RawAsset_Data::charp() {
    if (!mCharp && mSize >= 0) mCharp = DecodeChars(mData, mSize, mCharc);
    return static_cast<const char16_t*>(mCharp);
}

void RawAsset_Data::OnDispose() {
    if (mData) PkgFunctions::destroyBuffer(mData);
    mData = nullptr;
    mSize = 0;
    FreeChars();
}

// --- RawAsset_Text

std::string RawAsset_Text::name() const { return asset ? asset->name() : std::string(); }

const std::vector<uint8_t>* RawAsset_Text::bytes() {
    if (!mHasBytes && asset) {
        const auto b = asset->bytes();
        mBytes.assign(b.begin(), b.end());
        mHasBytes = true;
    }
    return mHasBytes ? &mBytes : nullptr;
}

const std::string* RawAsset_Text::source() {
    if (!mHasText && asset) {
        mText = std::string(asset->text());
        mHasText = true;
    }
    return mHasText ? &mText : nullptr;
}

const uint8_t* RawAsset_Text::bytep() {
    if (!mBytep && asset) {
        const auto b = asset->bytes();
        mBytep = CopyNative(b.data(), static_cast<int32_t>(b.size()));
    }
    return static_cast<const uint8_t*>(mBytep);
}

int32_t RawAsset_Text::byteCount() { return asset ? static_cast<int32_t>(asset->bytes().size()) : 0; }

const char16_t* RawAsset_Text::charp() {
    if (!mCharp && asset) {
        const auto b = asset->bytes();
        mCharp = DecodeChars(b.data(), static_cast<int32_t>(b.size()), mCharc);
    }
    return static_cast<const char16_t*>(mCharp);
}

void RawAsset_Text::OnDispose() {
    FreeNative(mBytep);
    FreeChars();
}

// --- RawAsset_File

const std::string* RawAsset_File::source() {
    if (!mHasText) {
        mText.assign(mData.begin(), mData.end());
        mHasText = true;
    }
    return &mText;
}

const uint8_t* RawAsset_File::bytep() {
    if (!mBytep) {
        mBytep = CopyNative(mData.data(), static_cast<int32_t>(mData.size()));
    }
    return static_cast<const uint8_t*>(mBytep);
}

const char16_t* RawAsset_File::charp() {
    if (!mCharp) mCharp = DecodeChars(mData.data(), static_cast<int32_t>(mData.size()), mCharc);
    return static_cast<const char16_t*>(mCharp);
}

void RawAsset_File::OnDispose() {
    FreeNative(mBytep);
    FreeChars();
}

// --- RawData

RawData& RawData::operator=(RawData&& o) noexcept {
    // Without this exit, Dispose would return the very buffer that is being kept.
    if (this == &o) return *this;
    Dispose();
    data = std::move(o.data);
    hasData = o.hasData;
    raw = o.raw;
    byteCount = o.byteCount;
    // The source gives up the buffer so that its destructor cannot return it a second time; it
    // then reads as missing.
    o.raw = nullptr;
    o.hasData = false;
    o.byteCount = -1;
    return *this;
}

const std::vector<uint8_t>* RawData::bytes() {
    if (hasData) return &data;
    if (byteCount == 0) return &BytesEmpty;
    if (byteCount < 0) return nullptr;
    // The vector is a copy, and bytep keeps pointing at raw. Once Dispose has run, a package
    // buffer that was never copied gives null here although byteCount is still positive.
    if (raw) {
        data.assign(raw, raw + byteCount);
        hasData = true;
        return &data;
    }
    return nullptr;
}

const uint8_t* RawData::bytep() const {
    if (raw) return raw;
    if (!hasData || byteCount <= 0) return nullptr;
    return data.data();
}

void RawData::Dispose() {
    if (raw) PkgFunctions::destroyBuffer(raw);
    raw = nullptr;
}

// --- CharData

bool CharData::Load(const RawData& rd) {
    // Size 0 counts as a successful load of empty text and -1 as a missing file, which IsValid
    // then reports; neither allocates a buffer.
    if (rd.byteCount <= 0) {
        mSize = rd.byteCount;
        return rd.byteCount == 0;
    }
    LoadData(rd.bytep(), rd.byteCount);
    return true;
}

void CharData::LoadData(const uint8_t* p, int32_t c) {
    Dispose();
    mData = static_cast<char16_t*>(NativeMemory::Alloc(2 * c + 2, NativeMemoryType::AssetBundle));
    mSize = p && c > 0 ? UTF8::Decode(mData, c, p, c) : 0;
    mData[mSize] = 0;
}

void CharData::Dispose() {
    if (mData) NativeMemory::Free(mData);
    mData = nullptr;
}

}  // namespace quillon
