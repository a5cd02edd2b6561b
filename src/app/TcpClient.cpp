#include "app/TcpClient.h"

#include "app/FWDebugUtil.h"

namespace quillon::GM_TOOL {

void TcpClient::fprintf(LOG_TYPE level, std::string_view msg, std::span<const FWArg> args) {
    if (!IsConnected()) return;
    (void)level;
    (void)msg;
    (void)args;
}

bool TcpClient::IsConnected() { return false; }

}  // namespace quillon::GM_TOOL
