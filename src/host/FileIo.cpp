#include "host/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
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

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

int FileIo::OpenRegular(const std::string& path, uint64_t& size, std::string& error) {
    size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = ErrnoText("cannot open", path);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = ErrnoText("cannot stat", path);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file: " + path;
        ::close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

void FileIo::Close(int fd) {
    if (fd >= 0) ::close(fd);
}

bool FileIo::ReadAt(int fd, void* buffer, size_t size, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        // pread keeps no shared file position, so threads may read one descriptor at once.
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool FileIo::ReadFile(const std::string& path, uint64_t maxSize, std::vector<uint8_t>& bytes, std::string& error) {
    uint64_t size = 0;
    const int fd = OpenRegular(path, size, error);
    if (fd < 0) return false;
    if (size > maxSize) {
        error = "file too large: " + path;
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const bool ok = ReadAt(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    if (!ok) {
        error = "short read of " + path;
        bytes.clear();
    }
    return ok;
}

bool FileIo::WriteAtomic(const std::string& path, const std::function<bool(const ChunkWriter&)>& fill,
                         std::string& error, unsigned mode) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = ErrnoText("cannot create a temporary file for", path);
        return false;
    }
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    bool writeFailed = false;
    if (ok) {
        ok = fill([&](const void* data, size_t size) {
            if (!WriteAll(fd, data, size)) writeFailed = true;
            return !writeFailed;
        });
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        if (error.empty() || writeFailed) error = ErrnoText("cannot write", path);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool FileIo::WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                         unsigned mode) {
    return WriteAtomic(
        path, [&](const ChunkWriter& write) { return write(bytes.data(), bytes.size()); }, error, mode);
}

}  // namespace host
