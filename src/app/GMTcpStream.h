// Framing of the developer-tool link, both ways. A frame is T (uint32 LE, bytes of the
// text part), D (uint32 LE, bytes of the data part), then the UTF-8 text (a JSON object
// with a member "event") and the raw data, frames back to back; T and D are each at
// most `k_pkg_data_max`. Frames are received into a 4000-byte buffer, or into a buffer
// of the frame's size when a frame does not fit. The stream's own lock serialises its
// socket, buffers and queue between the socket thread, the senders and the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/TcpSocket.h"

namespace quillon::GM_TOOL {

struct TcpMessage {
    std::string text;
    std::vector<uint8_t> data;  // empty when the frame had no data part
};

class GMTcpStream {
public:
    static constexpr size_t k_pkg_head_size = 8;
    static constexpr uint32_t k_pkg_data_max = 2097152;
    static constexpr size_t kBufferSize = 4000;
    // Worst-case UTF-8 bytes per UTF-16 unit of a text, which the size check assumes.
    static constexpr size_t kBytesPerUnit = 4;

    // Takes over a connected socket; null makes a stream that is fed by hand.
    explicit GMTcpStream(std::unique_ptr<host::TcpSocket> socket);
    // Closes the socket and waits for its thread.
    ~GMTcpStream();
    GMTcpStream(const GMTcpStream&) = delete;
    GMTcpStream& operator=(const GMTcpStream&) = delete;

    // Begins receiving.
    void Start();
    // Sends `t` as a frame, with `affix_size` bytes of `affix` from `affix_index` as its
    // data part (a negative size: the rest). Throws std::length_error "TCPStream data_max : "
    // and the size when a part could exceed the frame limit; without a socket nothing is sent.
    void SendText(std::string_view t, std::span<const uint8_t> affix = {}, int32_t affix_index = 0,
                  int32_t affix_size = -1);
    // Takes the `c` bytes just received into `ReceiveRoom()`, queues every whole frame
    // and begins the next receive.
    void DoRecv(size_t c);
    // Where the next receive writes.
    std::span<uint8_t> ReceiveRoom();
    // Takes the oldest message into `TopMsg` (none when the queue is empty); false once closed.
    bool Peek();
    void Close();
    bool Connected();

    std::optional<TcpMessage> TopMsg;

private:
    void DoRecvLocked(size_t c);
    void BeginReceiveLocked();
    void CloseLocked();
    void OnReceived(int64_t bytes, const std::string& error);

    std::mutex m_lock;
    std::unique_ptr<host::TcpSocket> m_socket;  // null once closed
    std::unique_ptr<host::TcpSocket> m_closed;  // kept until the destructor waits for its thread
    bool m_open = true;                         // buffers and queue exist
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_buffer_shadow;  // the frame-sized buffer while a large frame arrives
    size_t m_recv_size = 0;
    uint32_t m_text_size = 0;
    uint32_t m_data_size = 0;
    std::deque<TcpMessage> m_msgqueue;
};

}  // namespace quillon::GM_TOOL
