// Framing of the developer-tool link, both ways. A frame is T (uint32 LE, bytes of the
// text part), D (uint32 LE, bytes of the data part), then the UTF-8 text (a JSON object
// with a member "event") and the raw data, frames back to back; T and D are each at
// most `k_pkg_data_max`. Frames are received into a 4000-byte buffer, or into a buffer
// of the frame's size when a frame does not fit. The stream's own lock serialises its
// socket, buffers and queues between the socket thread, the senders and the main thread.
//
// Both ways are bounded, so that a tool cannot make the game hold what it sends faster
// than the game takes it, nor what it does not read: once `kQueueBudget` of received
// frames wait since the main thread last found the queue empty, the socket thread stops
// reading until it has; once `kQueueBudget` of frames wait to be sent, the oldest waiting
// ones are dropped, and the next frame sent is a note saying how many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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
    // What each way may hold: bytes of frames, each counted with kFrameCost more for its
    // bookkeeping (a flood of empty frames costs that much apiece).
    static constexpr size_t kQueueBudget = 4 * 1024 * 1024;
    static constexpr size_t kFrameCost = 64;
    // Bytes handed to the socket at a time; the rest wait here, where the oldest can go.
    static constexpr size_t kSendInFlight = 256 * 1024;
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
    // Takes the oldest message into `TopMsg` (none when the queue is empty); false once
    // closed. Finding the queue empty lets the socket thread read again.
    bool Peek();
    void Close();
    bool Connected();
    // The text of the frame sent in place of `dropped` frames that were dropped unsent;
    // called under the stream's lock, so it must neither log nor send.
    void SetDropNote(std::function<std::string(size_t dropped)> note);
    // The part size of a frame from the tool over the limit, which closed the stream; 0
    // for none. Reported once.
    uint32_t TakeRefusedPart();

    std::optional<TcpMessage> TopMsg;

private:
    struct PendingSend {
        std::shared_ptr<std::vector<uint8_t>> frame;  // head and text part
        std::shared_ptr<std::vector<uint8_t>> data;   // data part; null when empty
    };

    void DoRecvLocked(size_t c);
    void QueueLocked(const uint8_t* p, uint32_t textSize, uint32_t dataSize);
    void BeginReceiveLocked();
    void CloseLocked();
    void OnReceived(int64_t bytes, const std::string& error);
    static size_t SendCost(const PendingSend& send);
    void SendLocked(std::shared_ptr<std::vector<uint8_t>> bytes);
    void PumpSendsLocked();
    void OnSent(size_t bytes);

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
    size_t m_queued_cost = 0;   // of frames queued since the main thread found the queue empty
    bool m_recv_paused = false;  // no receive begun until the queue is drained
    uint32_t m_refused_part = 0;

    std::deque<PendingSend> m_sendqueue;
    size_t m_send_waiting = 0;  // cost of the frames in m_sendqueue
    size_t m_send_in_flight = 0;  // bytes handed to the socket and not yet sent
    size_t m_send_dropped = 0;    // frames dropped since the last note
    std::function<std::string(size_t)> m_drop_note;
};

}  // namespace quillon::GM_TOOL
