// Feeds arbitrary bytes to the developer-tool link's receive side in pieces whose sizes
// come from the input: frames must be taken apart within their buffers whatever the
// lengths in their heads say, and every message queued must fit its frame's limits.
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "app/GMTcpStream.h"

using quillon::GM_TOOL::GMTcpStream;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GMTcpStream stream(nullptr);
    size_t at = 0;
    while (at < size) {
        // One byte picks the piece's size, as a socket read would split the stream.
        const size_t want = 1 + (data[at++] % 251) * 17;
        const auto room = stream.ReceiveRoom();
        if (room.empty()) break;
        const size_t n = std::min({want, room.size(), size - at});
        std::memcpy(room.data(), data + at, n);
        at += n;
        stream.DoRecv(n);
        while (stream.Peek() && stream.TopMsg) {
            if (stream.TopMsg->text.size() > GMTcpStream::k_pkg_data_max) __builtin_trap();
            if (stream.TopMsg->data.size() > GMTcpStream::k_pkg_data_max) __builtin_trap();
        }
    }
    return 0;
}
