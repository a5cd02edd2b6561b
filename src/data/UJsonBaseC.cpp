/*
 * Moves the fields of a derived object between memory and its file. `Load` sorts the outcome of
 * `ReadFile`: a read error sets `mReadFailed`, while damaged or undecodable content puts the file
 * on the `mKeepAside` list. `WriteFile` consults both before it replaces anything. Guards share
 * one counter, which makes `Read` and `Flush` do nothing while it is above zero; direct calls of
 * `Load` and `Save` ignore it.
 */
#include "data/UJsonBaseC.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <system_error>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleUri.h"
#include "engine/FileUtil.h"
#include "host/FileIo.h"

namespace quillon {

namespace fs = std::filesystem;

UJsonBaseC::UJsonBaseC(std::string_view name) {
    std::string root = AssetBundleUri::GetPersistentDataPath();
    // For the folder "/data" and the name "user" this gives "/data/cfg/user.db" and
    // "/data/cfg/userTmp.db", with or without a final slash on the folder.
    if (root.empty() || root.back() != '/') root += '/';
    mConfigDir = root + "cfg/";
    mConfigUri = mConfigDir + std::string(name) + ".db";
    mConfigTmpUri = mConfigDir + std::string(name) + "Tmp.db";
}

void UJsonBaseC::Guard::Dispose() {
    // Taking the owner out first makes a second `Dispose`, or the destructor after one, do
    // nothing, so each scope lowers the count once. `guard()` raises the count, not the
    // constructor, and the owner must outlive the guard.
    UJsonBaseC* owner = std::exchange(mOwner, nullptr);
    if (!owner) return;
    if (--owner->mGuardCount <= 0) owner->Save();
}

void UJsonBaseC::Read() {
    if (mGuardCount > 0) return;
    Load();
}

void UJsonBaseC::Flush() {
    if (mGuardCount > 0) return;
    Save();
}

UJsonBaseC::FileRead UJsonBaseC::ReadFile(const std::string& uri, std::string& text, std::string& error) {
    text.clear();
    error.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(uri, ec);
    // Tested before `ec`, which may be set for a missing file too; a first run without a file must
    // not count as a read error.
    if (status.type() == fs::file_type::not_found) return FileRead::Missing;
    if (ec) {
        error = "cannot read " + uri + ": " + ec.message();
        return FileRead::Failed;
    }
    if (status.type() != fs::file_type::regular) {
        error = uri + " is not a regular file";
        return FileRead::Damaged;
    }
    const uintmax_t size = fs::file_size(uri, ec);
    // A failure to get the size is passed over here, because the read below has the same limit and
    // reports its own error.
    if (!ec && size > cMaxFileSize) {
        error = uri + " is larger than " + std::to_string(cMaxFileSize) + " bytes";
        return FileRead::Damaged;
    }
    std::optional<std::string> read = engine::FileUtil::ReadRegular(uri, cMaxFileSize, error);
    if (read) {
        text = std::move(*read);
        return FileRead::Read;
    }
    return error.empty() ? FileRead::Missing : FileRead::Failed;
}

void UJsonBaseC::Load() {
    // Lifts the hold of an earlier read error, so saving works again unless this attempt fails as
    // well.
    SetReadFailed({});
    std::string text, error;
    const FileRead read = ReadFile(mConfigUri, text, error);
    if (read == FileRead::Missing) return;
    if (read == FileRead::Failed) {
        SetReadFailed(mConfigUri);
        FWDebugUtil::LogError("UJsonBaseC error : {0}", error + "; nothing replaces it in this run");
        return;
    }
    try {
        // Thrown inside the try so that a damaged file takes the same path as bad JSON: marked to
        // be kept aside, and logged.
        if (read == FileRead::Damaged) throw std::runtime_error(error);
        FromJson(JsonHelper::Parse(text));
    } catch (const std::exception& e) {
        KeepAside(mConfigUri);
        FWDebugUtil::LogError("UJsonBaseC error : {0}", e.what());
    }
}

void UJsonBaseC::Save() {
    try {
        // The text is complete before `WriteFile` starts, so a failure to serialize leaves the
        // file untouched.
        WriteFile(mConfigUri, SerializeToStore());
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("UJsonBaseC error : {0}", e.what());
    }
}

std::string UJsonBaseC::SerializeFields() const {
    OrderedJson doc = OrderedJson::object();
    ToJson(doc);
    return JsonHelper::Write(doc);
}

std::string UJsonBaseC::SerializeToStore() const {
    OrderedJson doc = OrderedJson::object();
    ToJson(doc);
    if (const size_t replaced = JsonHelper::MalformedUtf8Bytes(doc)) {
        FWDebugUtil::LogWarning("{0}: {1} bytes that are not UTF-8 are stored as U+FFFD", mConfigUri, replaced);
    }
    return JsonHelper::Write(doc);
}

void UJsonBaseC::KeepAside(const std::string& uri) {
    // One entry per file, since `WriteFile` erases just one: a duplicate would make the next save
    // rename the newly written file over the kept ".corrupt" one.
    if (std::find(mKeepAside.begin(), mKeepAside.end(), uri) == mKeepAside.end()) mKeepAside.push_back(uri);
}

void UJsonBaseC::WriteFile(const std::string& uri, std::string_view bytes) {
    // One unreadable file blocks writes to all files of this object, whichever `uri` is asked for.
    if (!mReadFailed.empty()) throw std::runtime_error("not saved: " + mReadFailed + " could not be read in this run");
    const auto aside = std::find(mKeepAside.begin(), mKeepAside.end(), uri);
    if (aside != mKeepAside.end()) {
        // Once, before anything replaces what could not be read.
        const std::string kept = uri + ".corrupt";
        std::error_code ec;
        fs::rename(uri, kept, ec);
        // A file that has vanished leaves nothing to keep, so the save goes on. Any other rename
        // error throws before the mark is erased, and the next save tries again.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            throw std::runtime_error("cannot keep " + uri + " aside as " + kept + ": " + ec.message() + "; not saved");
        }
        if (!ec) FWDebugUtil::LogError("{0} could not be read and is kept aside as {1}", uri, kept);
        mKeepAside.erase(aside);
    }
    std::string error;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!host::FileIo::WriteAtomic(uri, data, error)) throw std::runtime_error(error);
}

}  // namespace quillon
