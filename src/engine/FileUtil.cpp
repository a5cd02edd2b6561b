/*
 * Replaces files atomically and reads regular files whole. The WriteAtomic overloads for bytes and
 * text funnel into the one taking a fill callback, which writes a temporary file, syncs it,
 * renames it over the target and syncs the folder, in that order. Until the rename succeeds the
 * target is not touched, and an ordinary failure removes the temporary file. ReadAll is
 * ReadRegular without a practical size limit and without the reason for a failure.
 */
#include "engine/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>

namespace engine {

namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped: if 4096
    // of 10000 bytes are taken, 5904 remain. An interrupted call has written nothing and is simply
    // repeated.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool FileUtil::WriteAtomic(const std::string& path, const std::function<bool(const ChunkWriter&)>& fill,
                           std::string& error, unsigned mode) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare file name has no parent path, so the folder to sync is then the current one.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    std::error_code ec;
    // The result is not checked here; a folder that could not be made shows up as a failure to
    // create the temporary file.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // mkostemp creates with O_EXCL under a random name: never through an existing name.
    std::string temp = path + ".XXXXXX";
    // Replaces the X characters in `temp` in place, so `temp` names the real file for the later
    // rename and unlink.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText("cannot create a temporary file for", path);
        return false;
    }
    struct stat old {};
    // Keeps the permission bits of an existing regular file and masks off its type bits: 0100600
    // becomes 0600. They are set explicitly below because mkostemp creates the file with its own
    // restrictive mode.
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
    const bool killed = mBeforeWrite && mBeforeWrite(path);
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    bool writeFailed = false;
    if (ok) {
        ok = fill([&](const void* data, size_t size) {
            // The simulated crash writes half of the chunk, 2048 of 4096 bytes, then reports
            // failure so that `fill` can stop.
            if (killed) {
                WriteAll(fd, data, size / 2);
                writeFailed = true;
            } else if (!WriteAll(fd, data, size)) {
                writeFailed = true;
            }
            return !writeFailed;
        });
    }
    if (killed) {
        ::close(fd);
        error = "write of " + path + " killed";
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target
    // name on a file with missing content.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        // A reason already set by `fill` is kept unless writing a chunk failed, in which case the
        // system error is the real cause.
        if (error.empty() || writeFailed) error = ErrnoText("cannot write", path);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool FileUtil::WriteAtomic(const std::string& path, std::span<const unsigned char> bytes) {
    std::string error;
    return WriteAtomic(path, [&](const ChunkWriter& write) { return write(bytes.data(), bytes.size()); }, error);
}

bool FileUtil::WriteAtomic(const std::string& path, std::string_view text) {
    return WriteAtomic(path, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

std::optional<std::string> FileUtil::ReadAll(const std::string& path) {
    std::string error;
    // The error text is dropped, so callers cannot tell a missing file from an unreadable one.
    return ReadRegular(path, std::numeric_limits<size_t>::max(), error);
}

std::optional<std::string> FileUtil::ReadRegular(const std::string& path, size_t maxSize, std::string& error) {
    error.clear();
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string tooLarge = path + " is larger than " + std::to_string(maxSize) + " bytes";
    std::optional<std::string> text;
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the file examined is the one that gets
    // read.
    if (::fstat(fd, &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > maxSize) {
        error = tooLarge;
    } else {
        text.emplace();
        // The size is only a hint for the allocation; the loop reads until end of file, as the
        // file may change meanwhile.
        text->reserve(static_cast<size_t>(st.st_size));
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "cannot read " + path + ": " + std::strerror(errno);
            } else if (static_cast<size_t>(n) > maxSize - text->size()) {
                error = tooLarge;  // grown since fstat
            } else if (n > 0) {
                text->append(chunk, static_cast<size_t>(n));
                continue;
            }
            break;
        }
        // Drops the part already read, so the caller gets the whole file or nothing.
        if (!error.empty()) text.reset();
    }
    ::close(fd);
    return text;
}

}  // namespace engine
