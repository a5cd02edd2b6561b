// Base of the small objects the game keeps between runs, each in a JSON file of its own
// under the persistent data folder: `cfg/` + name + ".db". A class lists its fields once
// (`ToJson`, `FromJson`); `Load` overwrites the fields the file names, `Save` writes
// them all, compactly and in field order, through a temp file that is synced and renamed
// over the old one. Guard scopes hold off `Read` and `Flush`; the outermost scope saves
// when it closes. Main thread only.
//
// Nothing the player saved is lost to a failed read: a file that is there but cannot be
// decoded (or is not a regular file of at most `cMaxFileSize` bytes) is kept aside as
// its name + ".corrupt" before a save replaces it, and after a read error (say, out of
// descriptors) no save replaces the files for the rest of the run, unless a later read
// gets through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // The files are read whole; a larger one counts as damaged.
    static constexpr uint64_t cMaxFileSize = uint64_t{64} << 20;

    // What reading one file found.
    enum class FileRead {
        Missing,
        Read,
        Damaged,  // no regular file, or larger than cMaxFileSize
        Failed,   // a read error
    };
    // The whole file `uri` into `text`; for Damaged and Failed `error` says why.
    static FileRead ReadFile(const std::string& uri, std::string& text, std::string& error);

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

    // Writes `bytes` to `uri`, one of this object's files. Throws when a read error of
    // this run holds saves off, or when a file that could not be read cannot first be
    // kept aside; the files then stay as they are.
    void WriteFile(const std::string& uri, std::string_view bytes);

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

    // The JSON text of the fields.
    std::string SerializeFields() const;
    // The same, for a save: text that is not UTF-8 is stored as U+FFFD, with a warning
    // that names the file and the number of bytes replaced.
    std::string SerializeToStore() const;

    // `Load` found `uri` there but could not decode it: the next write keeps it aside.
    void KeepAside(const std::string& uri);
    // `Load` could not read `uri` (empty: every file read): no write until a later `Load`.
    void SetReadFailed(const std::string& uri) { mReadFailed = uri; }

private:
    std::vector<std::string> mKeepAside;
    std::string mReadFailed;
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
