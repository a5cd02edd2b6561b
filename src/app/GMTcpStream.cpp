/*
 * Cuts the bytes from a socket into messages for a polling consumer, and queues outgoing frames so
 * that a slow reader holds back a bounded amount. Socket completions take the lock and enter the
 * Locked methods, which expect it to be held already. Each receive completion parses what has
 * arrived and begins the next receive, unless the message budget has paused reading; then Peek
 * resumes it on finding the queue empty. Each send completion frees in-flight room and pumps more
 * frames out. Closing is final: it drops both queues and the buffers, and later completions return
 * early.
 */
#include "app/GMTcpStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace quillon::GM_TOOL {
namespace {

// UTF-16 units of a UTF-8 text: one per sequence, two for those beyond the basic plane.
size_t Utf16Units(std::string_view t) {
    // Continuation bytes (10xxxxxx) add nothing, and a lead byte of 0xF0 or more adds two. A text
    // of one 1-byte, one 2-byte and one 4-byte sequence gives 1 + 1 + 2 = 4 units.
    size_t units = 0;
    for (const char ch : t) {
        const auto b = static_cast<uint8_t>(ch);
        if ((b & 0xC0) != 0x80) ++units;
        if (b >= 0xF0) ++units;
    }
    return units;
}

// Reading byte by byte works at any alignment and host byte order, which matters because a head
// can start anywhere in the buffer. Bytes 02 01 00 00 give 258.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

[[noreturn]] void TooLong(size_t size) {
    throw std::length_error("TCPStream data_max : " + std::to_string(size));
}

// The parts are copied out because the receive buffer is moved, overwritten or released
// afterwards.
TcpMessage MakeMessage(const uint8_t* p, uint32_t textSize, uint32_t dataSize) {
    TcpMessage m;
    m.text.assign(reinterpret_cast<const char*>(p), textSize);
    if (dataSize > 0) m.data.assign(p + textSize, p + textSize + dataSize);
    return m;
}

// The head and text part of a frame whose data part has `dataSize` bytes.
std::shared_ptr<std::vector<uint8_t>> TextFrame(std::string_view t, size_t dataSize) {
    auto frame = std::make_shared<std::vector<uint8_t>>(GMTcpStream::k_pkg_head_size + t.size());
    WriteU32(frame->data(), static_cast<uint32_t>(t.size()));
    WriteU32(frame->data() + 4, static_cast<uint32_t>(dataSize));
    std::memcpy(frame->data() + GMTcpStream::k_pkg_head_size, t.data(), t.size());
    return frame;
}

}  // namespace

GMTcpStream::GMTcpStream(std::unique_ptr<host::TcpSocket> socket)
    : m_socket(std::move(socket)), m_buffer(kBufferSize) {}

GMTcpStream::~GMTcpStream() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        CloseLocked();
    }
    // Outside the lock: a completion running now may still be waiting for it.
    m_closed.reset();
}

// Zero new bytes with nothing held parses no frame and just begins the first receive.
void GMTcpStream::Start() {
    std::lock_guard<std::mutex> guard(m_lock);
    DoRecvLocked(0);
}

void GMTcpStream::SendText(std::string_view t, std::span<const uint8_t> affix, int32_t affix_index,
                           int32_t affix_size) {
    // The check uses the worst case, not the real byte count: 524288 units give exactly 2097152
    // and pass, one more unit throws, even for plain ASCII.
    const size_t worst = Utf16Units(t) * kBytesPerUnit;
    if (worst > k_pkg_data_max) TooLong(worst);
    size_t dataSize = 0;
    size_t dataStart = 0;
    if (!affix.empty() || affix_size > 0) {
        dataStart = std::min(static_cast<size_t>(std::max(affix_index, 0)), affix.size());
        // With 10 affix bytes and index 4, size -1 takes the 6 left, size 3 takes bytes 4 to 6,
        // and size 8 throws. An index past the end is clamped, so size -1 then gives no data part.
        dataSize = affix_size < 0 ? affix.size() - dataStart : static_cast<size_t>(affix_size);
        if (dataSize > k_pkg_data_max) TooLong(dataSize);
        if (dataSize > affix.size() - dataStart) throw std::out_of_range("TCPStream affix out of range");
    }
    PendingSend send{TextFrame(t, dataSize), nullptr};
    if (dataSize > 0) {
        send.data = std::make_shared<std::vector<uint8_t>>(affix.begin() + dataStart, affix.begin() + dataStart + dataSize);
    }
    // Taken before the move below, which leaves `send` without the buffers the cost is read from.
    const size_t cost = SendCost(send);

    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_socket) return;
    m_sendqueue.push_back(std::move(send));
    m_send_waiting += cost;
    // A tool that does not read: the oldest waiting frames go, never the newest.
    while (m_send_waiting + m_send_in_flight > kQueueBudget && m_sendqueue.size() > 1) {
        m_send_waiting -= SendCost(m_sendqueue.front());
        m_sendqueue.pop_front();
        ++m_send_dropped;
    }
    PumpSendsLocked();
}

size_t GMTcpStream::SendCost(const PendingSend& send) {
    return kFrameCost + send.frame->size() + (send.data ? send.data->size() : 0);
}

void GMTcpStream::PumpSendsLocked() {
    // The limit is tested before a frame is handed over, so a single large frame may overshoot it;
    // nothing more goes out until completions bring the total below it.
    while (m_socket && !m_sendqueue.empty() && m_send_in_flight < kSendInFlight) {
        if (m_send_dropped > 0) {
            // In the place of the frames that went.
            if (m_drop_note) SendLocked(TextFrame(m_drop_note(m_send_dropped), 0));
            m_send_dropped = 0;
        }
        PendingSend next = std::move(m_sendqueue.front());
        m_sendqueue.pop_front();
        // Must come before the moves below, since the cost is read from the frame's buffers.
        m_send_waiting -= SendCost(next);
        SendLocked(std::move(next.frame));
        // Sent under the same lock as its head, so no other frame can come between the two.
        if (next.data) SendLocked(std::move(next.data));
    }
}

void GMTcpStream::SendLocked(std::shared_ptr<std::vector<uint8_t>> bytes) {
    // The size is read before the buffer is moved away, and the completion subtracts this same
    // number.
    const size_t size = bytes->size();
    m_send_in_flight += size;
    // A failed send leaves the connection as it is; a receive notices a dead peer.
    m_socket->BeginSend(std::move(bytes), 0, size, [this, size](const std::string&) { OnSent(size); });
}

void GMTcpStream::OnSent(size_t bytes) {
    // The mutex is not recursive, so this completion must not run inside BeginSend, whose caller
    // holds the lock.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_socket) return;
    m_send_in_flight -= bytes;
    PumpSendsLocked();
}

void GMTcpStream::SetDropNote(std::function<std::string(size_t dropped)> note) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_drop_note = std::move(note);
}

uint32_t GMTcpStream::TakeRefusedPart() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_refused_part, 0);
}

std::span<uint8_t> GMTcpStream::ReceiveRoom() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_open) return {};
    // Has to pick the same buffer and offset as BeginReceiveLocked, because DoRecvLocked counts
    // the new bytes from there.
    std::vector<uint8_t>& current = m_buffer_shadow.empty() ? m_buffer : m_buffer_shadow;
    return std::span<uint8_t>(current).subspan(m_recv_size);
}

void GMTcpStream::DoRecv(size_t c) {
    std::lock_guard<std::mutex> guard(m_lock);
    DoRecvLocked(c);
}

void GMTcpStream::DoRecvLocked(size_t c) {
    if (!m_open) return;
    m_recv_size += c;
    if (!m_buffer_shadow.empty()) {
        // `m_recv_size` counts bytes of the parts only here, as the head was left out. A receive
        // asks for no more than the space left, so the next frame starts in the ordinary buffer.
        if (m_recv_size >= m_buffer_shadow.size()) {
            QueueLocked(m_buffer_shadow.data(), m_text_size, m_data_size);
            std::vector<uint8_t>().swap(m_buffer_shadow);
            m_recv_size = 0;
        }
    } else {
        size_t pos = 0;
        // Once paused, the frames still held wait in the buffer for the drain.
        while (!m_recv_paused && m_recv_size - pos >= k_pkg_head_size) {
            const uint8_t* head = m_buffer.data() + pos;
            const uint32_t t = ReadU32(head);
            const uint32_t d = ReadU32(head + 4);
            // Checked before the sizes are used for any allocation. Closing also discards messages
            // queued earlier but not yet taken.
            if (t > k_pkg_data_max || d > k_pkg_data_max) {
                m_refused_part = std::max(t, d);
                CloseLocked();
                return;
            }
            const size_t frame = k_pkg_head_size + t + d;
            if (m_recv_size - pos >= frame) {
                QueueLocked(head + k_pkg_head_size, t, d);
                pos += frame;
                continue;
            }
            // A frame that fits waits in the buffer for its missing bytes; being incomplete, it
            // always leaves room for the next receive.
            if (frame <= kBufferSize) break;
            // Larger than the buffer: the rest is received straight into a buffer of its size.
            m_text_size = t;
            m_data_size = d;
            // With parts of 5000 and 1000 bytes and a full buffer of 4000, 3992 bytes are held,
            // the new buffer gets 6000, and the next receive asks for 2008.
            const size_t held = m_recv_size - pos - k_pkg_head_size;
            m_buffer_shadow.resize(static_cast<size_t>(t) + d);
            std::memcpy(m_buffer_shadow.data(), head + k_pkg_head_size, held);
            m_recv_size = held;
            pos = 0;
            break;
        }
        if (m_buffer_shadow.empty() && pos > 0) {
            // The incomplete rest moves to the front: of 150 bytes with one 108-byte frame taken,
            // 42 remain. The ranges may overlap, hence memmove.
            std::memmove(m_buffer.data(), m_buffer.data() + pos, m_recv_size - pos);
            m_recv_size -= pos;
        }
    }
    if (!m_recv_paused) BeginReceiveLocked();
}

void GMTcpStream::QueueLocked(const uint8_t* p, uint32_t textSize, uint32_t dataSize) {
    m_msgqueue.push_back(MakeMessage(p, textSize, dataSize));
    // Taking a message does not lower this sum; only an empty queue resets it. The frame that
    // crosses the budget is still queued. Empty frames pause reading after 65536, at 64 each.
    m_queued_cost += kFrameCost + textSize + dataSize;
    if (m_queued_cost >= kQueueBudget) m_recv_paused = true;
}

void GMTcpStream::BeginReceiveLocked() {
    if (!m_socket) return;
    std::vector<uint8_t>& current = m_buffer_shadow.empty() ? m_buffer : m_buffer_shadow;
    m_socket->BeginReceive(current.data() + m_recv_size, current.size() - m_recv_size,
                           [this](int64_t bytes, const std::string& error) { OnReceived(bytes, error); });
}

void GMTcpStream::OnReceived(int64_t bytes, const std::string& error) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_socket) return;
    // Zero bytes means the peer has ended the connection, so it closes just as an error does.
    if (bytes <= 0 || !error.empty()) {
        CloseLocked();
        return;
    }
    DoRecvLocked(static_cast<size_t>(bytes));
}

bool GMTcpStream::Peek() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Cleared first, so a true result with no `TopMsg` means open but nothing waiting.
    TopMsg.reset();
    if (!m_open) return false;
    if (!m_msgqueue.empty()) {
        TopMsg = std::move(m_msgqueue.front());
        m_msgqueue.pop_front();
        return true;
    }
    // The sum and the pause flag must be reset before parsing resumes, or the held frames would
    // stay unread. Messages found now are handed out from the next call on.
    m_queued_cost = 0;
    if (m_recv_paused) {
        m_recv_paused = false;
        DoRecvLocked(0);  // the frames held back, then the next receive
    }
    return true;
}

void GMTcpStream::Close() {
    std::lock_guard<std::mutex> guard(m_lock);
    CloseLocked();
}

void GMTcpStream::CloseLocked() {
    if (!m_socket) return;
    // After Close returns the socket writes into no buffer, so the buffers can go.
    m_socket->Close();
    // Kept rather than destroyed, because OnReceived can get here on the socket's own thread,
    // which cannot wait for itself.
    m_closed = std::move(m_socket);
    m_open = false;
    std::vector<uint8_t>().swap(m_buffer);
    std::vector<uint8_t>().swap(m_buffer_shadow);
    m_msgqueue.clear();
    m_recv_size = 0;
    m_sendqueue.clear();
    m_send_waiting = 0;
}

bool GMTcpStream::Connected() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_socket != nullptr;
}

}  // namespace quillon::GM_TOOL
