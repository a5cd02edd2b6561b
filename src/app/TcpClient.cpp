#include "app/TcpClient.h"

#include "app/FWDebugUtil.h"
#include "engine/GameObject.h"

namespace quillon::GM_TOOL {

void TcpClient::Load(engine::GameObject* go) {
    if (mInstance || !go) return;
    mInstance = go->AddComponent<TcpClient>();
}

void TcpClient::OnDestroy() {
    if (mInstance == this) mInstance = nullptr;
}

void TcpClient::fprintf(LOG_TYPE level, std::string_view msg, std::span<const FWArg> args) {
    if (!IsConnected()) return;
    (void)level;
    (void)msg;
    (void)args;
}

bool TcpClient::IsConnected() { return false; }

}  // namespace quillon::GM_TOOL
