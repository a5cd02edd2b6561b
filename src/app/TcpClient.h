// Link to the developer tool: receives every log line and sends it to the connected
// tool as a JSON event; lines are dropped while no tool is connected. The link is not
// built yet: it never connects, so every line is dropped unformatted.
#pragma once

#include <span>
#include <string_view>

#include "app/FWArg.h"
#include "engine/Behaviour.h"

namespace quillon {
enum class LOG_TYPE : int32_t;
}

namespace quillon::GM_TOOL {

class TcpClient : public engine::Behaviour {
    ENGINE_TYPE(TcpClient, engine::Behaviour, "GM_TOOL")
public:
    static inline TcpClient* mInstance = nullptr;
    // Attaches the link to `go` once.
    static void Load(engine::GameObject* go);
    // Formats and sends one log line when a tool is connected; otherwise drops it.
    static void fprintf(LOG_TYPE level, std::string_view msg, std::span<const FWArg> args);
    static bool IsConnected();

protected:
    void OnDestroy() override;
};

}  // namespace quillon::GM_TOOL
