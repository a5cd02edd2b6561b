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

bool FileUtil::WriteAtomic(const std::string& path, std::span<const unsigned char> bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool killed = mBeforeWrite && mBeforeWrite(path);
    const size_t end = killed ? bytes.size() / 2 : bytes.size();
    size_t written = 0;
    while (written < end) {
        const ssize_t n = ::write(fd, bytes.data() + written, end - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (killed) {
        ::close(fd);
        return false;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool FileUtil::WriteAtomic(const std::string& path, std::string_view text) {
    return WriteAtomic(path, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

std::optional<std::string> FileUtil::ReadAll(const std::string& path) {
    std::string error;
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
    if (::fstat(fd, &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > maxSize) {
        error = tooLarge;
    } else {
        text.emplace();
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
        if (!error.empty()) text.reset();
    }
    ::close(fd);
    return text;
}

}  // namespace engine
