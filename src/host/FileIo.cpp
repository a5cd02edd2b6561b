/*
 * Reads regular files by descriptor and passes atomic writes on to engine::FileUtil. ReadFile
 * chains OpenRegular, which supplies the descriptor and size, with ReadAt, which fills the buffer.
 * A descriptor from OpenRegular belongs to the caller, who has to close it.
 */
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

}  // namespace

int FileIo::OpenRegular(const std::string& path, uint64_t& size, std::string& error) {
    size = 0;
    // O_NONBLOCK keeps open from hanging on a FIFO that has no writer; the type check below then
    // refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = ErrnoText("cannot open", path);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The text is built before close, which may overwrite errno.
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
        // End of file before size bytes is a failure, as the caller asked for an exact amount.
        if (n == 0) return false;
        // A partial read moves all three on: with 10 bytes wanted and 6 read, the next round asks
        // for 4 at offset + 6.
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
    // Reads the size seen at opening: a file that has shrunk since then fails, and an empty one
    // succeeds without a read.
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
    return engine::FileUtil::WriteAtomic(path, fill, error, mode);
}

bool FileIo::WriteAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                         unsigned mode) {
    // Hands over the whole span as a single chunk, so both overloads share one write path.
    return WriteAtomic(
        path, [&](const ChunkWriter& write) { return write(bytes.data(), bytes.size()); }, error, mode);
}

}  // namespace host
