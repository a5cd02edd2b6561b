/*
 * Accepts connections on one background thread and handles them one at a time: reads a request,
 * counts its path, then answers, closes or keeps the socket according to that path. The test's own
 * thread sets the body, reads the counts and releases the late replies, so what both threads touch
 * is guarded by one mutex. Kept sockets stay open until they are answered or the server is
 * destroyed.
 */
#include "support/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/Loopback.h"

namespace testsupport {
namespace {

// Without MSG_NOSIGNAL, a client that has already hung up would end the test process with SIGPIPE.
void Send(int fd, const std::string& reply) { ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL); }

std::string Reply(int status, const std::string& body) {
    // 204 and 304 carry no body.
    const bool bodyless = status == 204 || status == 304;
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " Test\r\nConnection: close\r\n";
    if (!bodyless) reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    reply += "\r\n";
    if (!bodyless) reply += body;
    return reply;
}

}  // namespace

HttpServer::HttpServer() {
    mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one; getsockname then tells which.
    socklen_t len = sizeof addr;
    ::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
    mPort = ntohs(addr.sin_port);
    ::listen(mListen, 8);
    // Started last, when the socket is listening and every member the thread uses has been
    // constructed.
    mThread = std::thread([this] { Serve(); });
}

HttpServer::~HttpServer() {
    // Joining first means the thread can no longer touch the descriptor lists, so they are closed
    // without the lock.
    mStop = true;
    mThread.join();
    for (int fd : mHeld) ::close(fd);
    for (int fd : mLate) ::close(fd);
    ::close(mListen);
}

void HttpServer::AnswerLate() {
    std::lock_guard<std::mutex> guard(mLock);
    for (int fd : mLate) {
        Send(fd, Reply(200, "late"));
        ::close(fd);
    }
    mLate.clear();
}

void HttpServer::SetBody(std::string body) {
    std::lock_guard<std::mutex> guard(mLock);
    mBody = std::move(body);
}

std::string HttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

// A path never requested gives 0; the lookup inserts that entry, so this cannot be const.
int HttpServer::Count(const std::string& path) {
    std::lock_guard<std::mutex> guard(mLock);
    return mCounts[path];
}

void HttpServer::Serve() {
    while (!mStop) {
        pollfd p{mListen, POLLIN, 0};
        // The wait is short so that an idle thread sees mStop within about 20 ms.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) Handle(fd);
    }
}

void HttpServer::Handle(int fd) {
    std::string request;
    size_t bodyAt = std::string::npos;
    size_t length = 0;
    char buf[4096];
    // Reads until the header's end is known and the announced body is in. With an 80-byte header
    // and a Content-Length of 5, bodyAt is 80 and the loop ends at 85 bytes.
    while (bodyAt == std::string::npos || request.size() < bodyAt + length) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kNetworkWaitMs) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
        // Searches all the bytes so far, so a blank line split between two reads is still found.
        if (bodyAt == std::string::npos && (bodyAt = request.find("\r\n\r\n")) != std::string::npos) {
            bodyAt += 4;
            const size_t cl = request.find("Content-Length: ");
            // The position check ignores the same words inside the body; 16 is the length of
            // "Content-Length: ".
            if (cl != std::string::npos && cl < bodyAt) length = std::stoul(request.substr(cl + 16));
        }
    }
    // "GET /echo HTTP/1.1" gives the method "GET", pathAt 4 and, with the next blank at 9, the
    // path "/echo".
    const std::string method = request.substr(0, request.find(' '));
    const size_t pathAt = request.find(' ') + 1;
    const std::string path = request.substr(pathAt, request.find(' ', pathAt) - pathAt);
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Counted before any reply, so a client that has its answer is already in the count.
        ++mCounts[path];
    }
    if (path == "/hold") {
        // No lock: only this thread uses mHeld until the destructor has joined it.
        mHeld.push_back(fd);
        return;
    }
    if (path == "/late") {
        std::lock_guard<std::mutex> guard(mLock);
        mLate.push_back(fd);
        return;
    }
    constexpr std::string_view kStatus = "/status/";
    // A path that matches no branch, "/drop" among them, is closed without a reply.
    if (path == "/echo") {
        Send(fd, Reply(200, method + " " + (bodyAt == std::string::npos ? "" : request.substr(bodyAt))));
    } else if (path == "/body") {
        std::lock_guard<std::mutex> guard(mLock);
        Send(fd, Reply(200, mBody));
    } else if (path.compare(0, kStatus.size(), kStatus) == 0) {
        const int status = std::stoi(path.substr(kStatus.size()));
        Send(fd, Reply(status, "s" + std::to_string(status)));
    }
    ::close(fd);
}

}  // namespace testsupport
