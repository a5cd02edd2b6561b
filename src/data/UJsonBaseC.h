// Base of the small objects the game keeps between runs, each in a JSON file of its own
// under the persistent data folder: `cfg/` + name + ".db". A class lists its fields once
// (`ToJson`, `FromJson`); `Load` overwrites the fields the file names, `Save` writes
// them all, compactly and in field order, through a temp file that is synced and renamed
// over the old one. Guard scopes hold off `Read` and `Flush`; the outermost scope saves
// when it closes. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "data/JsonHelper.h"

namespace quillon {

class UJsonBaseC {
public:
    // One open guard scope; closing it (by `Dispose` or at the end of its life) saves
    // when it was the outermost one.
    class Guard {
    public:
        explicit Guard(UJsonBaseC* owner) : mOwner(owner) {}
        Guard(Guard&& other) noexcept : mOwner(std::exchange(other.mOwner, nullptr)) {}
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        ~Guard() { Dispose(); }
        void Dispose();

    private:
        UJsonBaseC* mOwner;
    };

    // The persistent data folder with "cfg/" appended; set by every construction from
    // the folder of that time.
    static inline std::string mConfigDir;

    virtual ~UJsonBaseC() = default;

    // `Load` unless a guard scope is open.
    void Read();
    // `Save` unless a guard scope is open (nothing is remembered for later).
    void Flush();
    // Opens a guard scope.
    [[nodiscard]] Guard guard() {
        ++mGuardCount;
        return Guard(this);
    }

    // Reads the file into the fields; nothing changes when the file is missing, and a
    // file that cannot be read or whose members do not fit changes nothing (logged).
    virtual void Load();
    // Writes the fields to the file (a failure is logged).
    virtual void Save();

    std::string mConfigUri;
    std::string mConfigTmpUri;  // written and read by the level save only
    int mGuardCount = 0;

protected:
    explicit UJsonBaseC(std::string_view name);
    UJsonBaseC(const UJsonBaseC&) = default;
    UJsonBaseC& operator=(const UJsonBaseC&) = default;

    // The persisted fields, one member each, named as the field, in field order.
    virtual void ToJson(OrderedJson& out) const = 0;
    // Overwrites the fields that `in` names; throws, leaving every field as it was, when
    // `in` is not an object or a member has the wrong type.
    virtual void FromJson(const OrderedJson& in) = 0;

    // The text `Save` writes.
    std::string SerializeFields() const;
    // Creates the folder of `uri` when missing and writes `bytes` to `uri` atomically; throws on failure.
    static void WriteFile(const std::string& uri, std::string_view bytes);
};

// The process-wide instance of T, made with its defaults on first use; making it does
// not load it, its first user calls `Read()`.
template <class T>
class UJsonBase : public UJsonBaseC {
public:
    static T* instance() {
        if (!mInstance) mInstance = std::make_unique<T>();
        return mInstance.get();
    }
    static void set_instance(std::unique_ptr<T> value) { mInstance = std::move(value); }
    static T* GetInstance() { return instance(); }

protected:
    using UJsonBaseC::UJsonBaseC;

private:
    static inline std::unique_ptr<T> mInstance;
};

}  // namespace quillon
