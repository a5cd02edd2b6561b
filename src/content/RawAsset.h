// Loaded text and bytes that are not engine objects of their own: the content of a
// package entry, an engine text asset, or a byte array. Each kind makes its copies and
// decodings once, on first use, and frees its native buffers on `Dispose` or when it
// is destroyed. `Dispose` also lets the holder go at the end of the frame, so the
// catalogue never hands out a holder whose buffers are gone. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/TextAsset.h"

namespace quillon {

class RawAsset : public engine::Object {
    ENGINE_TYPE(RawAsset, engine::Object, "Quillon")
public:
    // Frees the native buffers and lets the holder go.
    void Dispose();

    virtual std::string name() const { return {}; }
    // The content as bytes (null when there is none).
    virtual const std::vector<uint8_t>* bytes() { return nullptr; }
    // The content as UTF-8 text.
    virtual const std::string* source() { return nullptr; }
    virtual const uint8_t* bytep() { return nullptr; }
    virtual int32_t byteCount() { return 0; }
    // The content as zero-terminated UTF-16 in native memory.
    virtual const char16_t* charp() { return nullptr; }
    virtual int32_t charCount() {
        charp();
        return mCharc;
    }

    static bool Is(const engine::Object* obj) { return obj && obj->GetType().IsAssignableTo(StaticType()); }

protected:
    explicit RawAsset(std::string_view objName = {}) : engine::Object(objName) {}
    virtual void OnDispose() {}
    void OnBeforeDestroy() override { OnDispose(); }
    // Decodes `c` UTF-8 bytes into a new native UTF-16 buffer; the unit count in `units`.
    static char16_t* DecodeChars(const uint8_t* p, int32_t c, int32_t& units);
    static void FreeNative(void*& p);
    // Frees the decoded UTF-16 copy.
    void FreeChars();

    // Copies made on first use, shared by every kind.
    std::string mText;
    bool mHasText = false;
    void* mCharp = nullptr;
    int32_t mCharc = 0;
};

// The content of a package entry; owns the package-library buffer it was given.
class RawAsset_Data final : public RawAsset {
    ENGINE_TYPE(RawAsset_Data, RawAsset, "Quillon")
public:
    static inline const std::vector<uint8_t> BytesEmpty{};

    std::string name() const override;
    const std::vector<uint8_t>* bytes() override;
    const std::string* source() override;
    const uint8_t* bytep() override { return mData; }
    int32_t byteCount() override { return mSize; }
    const char16_t* charp() override;

    const std::string& file() const { return mFile; }

protected:
    void OnDispose() override;

private:
    RawAsset_Data(std::string_view file, uint8_t* data, int32_t size) : RawAsset(file), mData(data), mSize(size), mFile(file) {}
    friend class engine::Object;

    uint8_t* mData;
    int32_t mSize;
    std::string mFile;
    std::vector<uint8_t> mBytes;
    bool mHasBytes = false;
};

// An engine text asset.
class RawAsset_Text final : public RawAsset {
    ENGINE_TYPE(RawAsset_Text, RawAsset, "Quillon")
public:
    std::string name() const override;
    const std::vector<uint8_t>* bytes() override;
    const std::string* source() override;
    const uint8_t* bytep() override;
    int32_t byteCount() override;
    const char16_t* charp() override;

    engine::TextAsset* textAsset() const { return asset.get(); }

protected:
    void OnDispose() override;

private:
    explicit RawAsset_Text(engine::TextAsset* a) : RawAsset(a ? a->name() : std::string()), asset(a) {}
    friend class engine::Object;

    engine::Ref<engine::TextAsset> asset;
    std::vector<uint8_t> mBytes;
    bool mHasBytes = false;
    void* mBytep = nullptr;
};

// A byte array.
class RawAsset_File final : public RawAsset {
    ENGINE_TYPE(RawAsset_File, RawAsset, "Quillon")
public:
    std::string name() const override { return mName; }
    const std::vector<uint8_t>* bytes() override { return &mData; }
    const std::string* source() override;
    const uint8_t* bytep() override;
    int32_t byteCount() override { return static_cast<int32_t>(mData.size()); }
    const char16_t* charp() override;

protected:
    void OnDispose() override;

private:
    RawAsset_File(std::string_view fileName, std::vector<uint8_t> data)
        : RawAsset(fileName), mData(std::move(data)), mName(fileName) {}
    friend class engine::Object;

    std::vector<uint8_t> mData;
    std::string mName;
    void* mBytep = nullptr;
};

// Bytes of a raw load: a byte array, or a package-library buffer handed through
// without a copy. `byteCount` -1 marks a missing file. The holder calls `Dispose`.
struct RawData {
    static inline const std::vector<uint8_t> BytesEmpty{};

    std::vector<uint8_t> data;
    bool hasData = false;
    uint8_t* raw = nullptr;
    int32_t byteCount = -1;

    RawData() = default;
    RawData(std::vector<uint8_t> bytes) : data(std::move(bytes)), hasData(true), byteCount(static_cast<int32_t>(data.size())) {}
    RawData(uint8_t* buffer, int32_t size) : raw(buffer), byteCount(size) {}
    RawData(const RawData&) = delete;
    RawData& operator=(const RawData&) = delete;
    RawData(RawData&& o) noexcept { *this = std::move(o); }
    RawData& operator=(RawData&& o) noexcept;
    ~RawData() { Dispose(); }

    bool valid() const { return byteCount >= 0; }
    // Null when missing; the shared empty array for no bytes.
    const std::vector<uint8_t>* bytes();
    const uint8_t* bytep() const;
    // The same bytes, which the holder may write into until it disposes them.
    uint8_t* writableBytes() { return raw ? raw : hasData && !data.empty() ? data.data() : nullptr; }
    intptr_t dataAddr() const { return reinterpret_cast<intptr_t>(bytep()); }
    // Returns a package buffer to the library; `data` and `byteCount` stay.
    void Dispose();
};

// UTF-16 text in native memory, zero-terminated.
struct CharData {
    char16_t* mData = nullptr;
    int32_t mSize = 0;

    CharData() = default;
    CharData(const CharData&) = delete;
    CharData& operator=(const CharData&) = delete;
    ~CharData() { Dispose(); }

    bool IsValid() const { return mSize >= 0; }
    int32_t charCount() const { return mSize; }
    const char16_t* data() const { return mData; }
    bool Load(const RawData& rd);
    void LoadData(const uint8_t* p, int32_t c);
    void Dispose();
};

}  // namespace quillon
