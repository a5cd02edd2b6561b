/*
 * Runs one client connection on a poll loop in its own thread. BeginReceive and BeginSend only
 * store what is wanted in the shared state, under its lock, and write to an eventfd; the loop then
 * wakes, works out which socket events to wait for and does the transfer itself. A finished
 * operation has its callback moved out of the state and called with the lock released.
 * BeginConnect has to come first, because it creates the descriptors and the thread.
 */
#include "host/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace host {
namespace {

std::string ErrorText(int err) { return std::strerror(err); }

}  // namespace

// Shared by the socket object and its thread, so it lives until both have let go of it.
struct TcpSocket::Impl {
    struct Send {
        std::shared_ptr<const std::vector<uint8_t>> data;
        size_t offset = 0;
        size_t left = 0;
        SendDone done;
    };

    mutable std::mutex lock;  // every field below; held during a receive into the caller's buffer
    int fd = -1;
    int wake = -1;  // eventfd that interrupts the thread's poll
    bool used = false;
    bool closed = false;
    bool connecting = false;
    ConnectDone connectDone;
    std::string connectError;  // an error met before the thread started
    uint8_t* recvBuffer = nullptr;
    size_t recvSize = 0;
    ReceiveDone recvDone;
    std::deque<Send> sends;
    std::thread thread;

    // The thread closes fd itself and leaves -1; wake stays open until here because Close may
    // still write to it.
    ~Impl() {
        if (fd >= 0) ::close(fd);
        if (wake >= 0) ::close(wake);
    }

    // Wakes that come before the thread reads add up in the eventfd's counter and one read clears
    // them, so three calls may give a single pass of the loop.
    void Wake() const {
        if (wake < 0) return;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }

    static void Run(const std::shared_ptr<Impl>& self) { self->Loop(); }

    void Loop() {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            if (closed) break;
            if (connecting && !connectError.empty()) {
                Finish(guard, connectDone, connectError);
                continue;
            }
            pollfd fds[2] = {{wake, POLLIN, 0}, {fd, 0, 0}};
            // Asked for only with something to write: an idle connected socket is nearly always
            // writable, and poll would return at once each time.
            if (connecting || !sends.empty()) fds[1].events |= POLLOUT;
            if (recvDone) fds[1].events |= POLLIN;
            guard.unlock();
            // The socket is left out when no event is wanted, since poll reports POLLERR and
            // POLLHUP unasked and a dead connection would keep the loop spinning.
            const int ready = ::poll(fds, fds[1].events ? 2 : 1, -1);
            if (fds[0].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
            }
            guard.lock();
            if (closed) break;
            if (ready <= 0) continue;
            const short ev = fds[1].revents;
            if (connecting && (ev & (POLLOUT | POLLERR | POLLHUP))) {
                int err = 0;
                socklen_t len = sizeof err;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                Finish(guard, connectDone, err ? ErrorText(err) : std::string());
                continue;
            }
            if (recvDone && (ev & (POLLIN | POLLERR | POLLHUP))) {
                const ssize_t n = ::recv(fd, recvBuffer, recvSize, MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
                const std::string error = n < 0 ? ErrorText(errno) : std::string();
                // Emptied before the callback runs, so that a BeginReceive made inside it is kept
                // and not wiped afterwards.
                ReceiveDone done = std::move(recvDone);
                recvDone = nullptr;
                recvBuffer = nullptr;
                guard.unlock();
                done(n < 0 ? -1 : n, error);
                guard.lock();
                continue;
            }
            if (!sends.empty() && (ev & (POLLOUT | POLLERR | POLLHUP))) {
                Send& s = sends.front();
                const ssize_t n = ::send(fd, s.data->data() + s.offset, s.left, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
                std::string error;
                if (n < 0) {
                    error = ErrorText(errno);
                } else {
                    s.offset += static_cast<size_t>(n);
                    s.left -= static_cast<size_t>(n);
                    // A partial send keeps its place at the front: of 1000 bytes from offset 200,
                    // if 600 go out, offset becomes 800 and left 400 for the next pass.
                    if (s.left > 0) continue;
                }
                SendDone done = std::move(s.done);
                sends.pop_front();
                guard.unlock();
                if (done) done(error);
                guard.lock();
            }
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    // Ends the connect phase and runs its completion outside the lock.
    void Finish(std::unique_lock<std::mutex>& guard, ConnectDone& slot, const std::string& error) {
        connecting = false;
        ConnectDone done = std::move(slot);
        slot = nullptr;
        guard.unlock();
        if (done) done(error);
        guard.lock();
    }
};

TcpSocket::TcpSocket() : mImpl(std::make_shared<Impl>()) {}

TcpSocket::~TcpSocket() {
    Close();
    std::thread& t = mImpl->thread;
    if (t.joinable()) {
        if (t.get_id() == std::this_thread::get_id()) {
            t.detach();  // the thread holds the state itself and ends after this completion
        } else {
            t.join();
        }
    }
}

bool TcpSocket::IsIPv4(std::string_view text) {
    in_addr addr{};
    const std::string s(text);
    return ::inet_pton(AF_INET, s.c_str(), &addr) == 1;
}

bool TcpSocket::BeginConnect(std::string_view ipv4, uint16_t port, ConnectDone done) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    const std::string host(ipv4);
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;

    Impl& s = *mImpl;
    std::unique_lock<std::mutex> guard(s.lock);
    // The address is checked before this, so a malformed one leaves the socket unused; an accepted
    // call uses it up, even if connecting fails.
    if (s.used || s.closed) return false;
    s.used = true;
    s.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    s.connecting = true;
    s.connectDone = std::move(done);
    if (s.wake < 0 || s.fd < 0) {
        s.connectError = ErrorText(errno);
    } else if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        s.connectError = ErrorText(errno);
    }
    if (s.wake < 0) {
        // Without a wake-up the thread could not be stopped: report at once instead, as
        // every completion runs, without the lock.
        ConnectDone report = std::move(s.connectDone);
        s.connectDone = nullptr;
        s.connecting = false;
        const std::string error = s.connectError;
        guard.unlock();
        if (report) report(error);
        return true;
    }
    // Started under the lock: the loop cannot run a completion before the handle is stored, and a
    // completion that destroys the socket needs that handle.
    s.thread = std::thread(&Impl::Run, mImpl);
    return true;
}

void TcpSocket::BeginReceive(uint8_t* buffer, size_t size, ReceiveDone done) {
    Impl& s = *mImpl;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.closed) return;
        s.recvBuffer = buffer;
        s.recvSize = size;
        s.recvDone = std::move(done);
    }
    s.Wake();
}

void TcpSocket::BeginSend(std::shared_ptr<const std::vector<uint8_t>> data, size_t offset, size_t count,
                          SendDone done) {
    Impl& s = *mImpl;
    // Compared by subtraction so that offset + count cannot overflow: with 10 bytes and offset 4,
    // a count of 7 exceeds the 6 left. A refused send never runs its callback.
    if (!data || offset > data->size() || count > data->size() - offset) return;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.closed) return;
        s.sends.push_back({std::move(data), offset, count, std::move(done)});
    }
    s.Wake();
}

void TcpSocket::Close() {
    Impl& s = *mImpl;
    {
        // Waits for a receive in progress, which holds this lock while it writes into the caller's
        // buffer. A callback already moved out may still be running after Close returns.
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.closed) return;
        s.closed = true;
        // The thread closes the descriptor when it leaves; until then it only wakes it.
        if (s.fd >= 0) ::shutdown(s.fd, SHUT_RDWR);
        s.recvDone = nullptr;
        s.recvBuffer = nullptr;
        s.connectDone = nullptr;
        s.sends.clear();
    }
    s.Wake();
}

// Holds from an accepted BeginConnect until Close, so also while connecting, after a failed
// connect and after the peer has closed.
bool TcpSocket::IsOpen() const {
    std::lock_guard<std::mutex> guard(mImpl->lock);
    return mImpl->used && !mImpl->closed;
}

}  // namespace host
