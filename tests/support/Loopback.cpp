/*
 * Plays the remote end of a TCP connection for a test: binds a loopback port, accepts a client,
 * then reads, writes or watches that connection. Waits for incoming data go through poll with a
 * time limit, so a silent peer gives false instead of a hang. A frame is two little-endian 32-bit
 * lengths, text then data, followed by the two parts.
 */
#include "support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace testsupport {
namespace {

int BindLoopback(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// A closed connection also counts as readable. A negative descriptor is ignored by poll, so the
// wait runs out and gives false.
bool WaitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// Lowest byte first: 258 becomes 2, 1, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

LoopbackListener::LoopbackListener() {
    mListen = BindLoopback(mPort);
    // From here the system queues connections, so a client may connect before Accept is called.
    if (mListen >= 0) ::listen(mListen, 4);
}

LoopbackListener::~LoopbackListener() {
    if (mClient >= 0) ::close(mClient);
    if (mListen >= 0) ::close(mListen);
}

bool LoopbackListener::Accept(int ms) {
    if (mListen < 0 || !WaitReadable(mListen, ms)) return false;
    mClient = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    return mClient >= 0;
}

bool LoopbackListener::ReadExact(std::vector<uint8_t>& out, size_t n, int ms) {
    out.assign(n, 0);
    size_t got = 0;
    // One deadline covers the whole read, so a peer sending byte by byte cannot stretch it. On
    // failure `out` still has n bytes, zeros after those received.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Checked before the wait because poll takes a negative time as no limit.
        if (left.count() <= 0 || !WaitReadable(mClient, static_cast<int>(left.count()))) return false;
        const ssize_t r = ::recv(mClient, out.data() + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool LoopbackListener::ReadFrame(std::string& text, int ms) {
    std::vector<uint8_t> head;
    if (!ReadExact(head, 8, ms)) return false;
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(head[at]) | static_cast<uint32_t>(head[at + 1]) << 8 |
               static_cast<uint32_t>(head[at + 2]) << 16 | static_cast<uint32_t>(head[at + 3]) << 24;
    };
    std::vector<uint8_t> body;
    // The data part is read too, so that the next frame starts at its own header. Lengths 3 and 2
    // read 5 bytes, of which the first 3 become the text. Header and body each get the full `ms`.
    if (!ReadExact(body, static_cast<size_t>(u32(0)) + u32(4), ms)) return false;
    text.assign(body.begin(), body.begin() + u32(0));
    return true;
}

// Blocks while the peer's buffers are full; WriteSome is the one that gives up.
bool LoopbackListener::Write(std::span<const uint8_t> bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t r = ::send(mClient, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) return false;
        sent += static_cast<size_t>(r);
    }
    return true;
}

size_t LoopbackListener::WriteSome(std::span<const uint8_t> bytes, int ms) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t r = ::send(mClient, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            sent += static_cast<size_t>(r);
            continue;
        }
        pollfd p{mClient, POLLOUT, 0};
        // A full buffer is the one failure worth waiting on, and the wait starts anew after each
        // successful send, so the total may exceed `ms`.
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || ::poll(&p, 1, ms) <= 0) break;
    }
    return sent;
}

bool LoopbackListener::PeerClosed(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    uint8_t scratch[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReadable(mClient, static_cast<int>(left.count()))) return false;
        // Unread bytes come before the end of the stream, so they are read and dropped until recv
        // reports the end or an error.
        const ssize_t r = ::recv(mClient, scratch, sizeof scratch, 0);
        if (r <= 0) return true;
    }
}

// A peer that closes also breaks the quiet, because the end of the stream is readable.
bool LoopbackListener::Quiet(int ms) { return !WaitReadable(mClient, ms); }

// The socket is bound but never listens, and closing it releases the port. Gives 0 when no port
// could be bound.
uint16_t ClosedLoopbackPort() {
    uint16_t port = 0;
    const int fd = BindLoopback(port);
    if (fd >= 0) ::close(fd);
    return port;
}

// Text "ab" with one data byte makes 11 bytes: the lengths 2 and 1 in four bytes each, then the
// three bytes themselves.
std::vector<uint8_t> Frame(std::string_view text, std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(text.size()));
    PutU32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace testsupport
