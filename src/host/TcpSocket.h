// An IPv4 TCP client socket on POSIX sockets whose connect, receive and send complete
// on the socket's own thread, one thread per socket for its whole life. Completions
// run without any lock of the socket held, so they may begin the next operation or
// close the socket. After `Close` returns no receive writes into a caller's buffer any
// more and no new completion starts; the destructor also waits for the thread, unless
// it runs on that thread itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class TcpSocket {
public:
    // `error` is empty on success.
    using ConnectDone = std::function<void(const std::string& error)>;
    // `bytes` is 0 when the peer closed the connection; -1 with `error` on a failure.
    using ReceiveDone = std::function<void(int64_t bytes, const std::string& error)>;
    using SendDone = std::function<void(const std::string& error)>;

    TcpSocket();
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // True when `text` is an IPv4 address in dotted form.
    static bool IsIPv4(std::string_view text);

    // Starts connecting to `ipv4`:`port`; false (and nothing starts) for an address that is
    // not dotted IPv4 or a socket that was used already.
    bool BeginConnect(std::string_view ipv4, uint16_t port, ConnectDone done);
    // Receives at most `size` bytes into `buffer`, which must stay valid until the
    // completion or `Close`. One receive at a time.
    void BeginReceive(uint8_t* buffer, size_t size, ReceiveDone done);
    // Sends `count` bytes of `data` from `offset`; sends go out in the order begun.
    void BeginSend(std::shared_ptr<const std::vector<uint8_t>> data, size_t offset, size_t count, SendDone done);
    void Close();
    bool IsOpen() const;

private:
    struct Impl;
    std::shared_ptr<Impl> mImpl;
};

}  // namespace host
