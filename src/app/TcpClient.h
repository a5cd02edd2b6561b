// Link to the developer tool: the component on the root object that connects out over
// TCP (port 37406), announces the device once connected, and sends every log line of
// the game and every engine log message to the tool as a JSON event; lines are dropped,
// unformatted, while no tool is connected. Frames from the tool are read and discarded;
// the stream bounds what a flooding tool or one that never reads may cost (GMTcpStream).
// The tool's address is "server_ip" of `gh/GMTool.json` under the persistent root, else
// the deployment setting "gmtool_server_ip" (default 127.0.0.1, so a machine with no
// tool configured connects nowhere else). Whoever names the address (the file, scripts),
// the link connects only to a loopback IPv4 address or to that setting's, unless the
// developer setting "dev_gm_any_address" is on; a refused address and an IPv6 address
// are logged and not connected. A failed first attempt is silent; attempts made by a
// reconnect retry every 5 s. Connect and receive complete on the socket's thread;
// everything else runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/FWArg.h"
#include "app/GMTcpStream.h"
#include "engine/Behaviour.h"
#include "host/TcpSocket.h"

namespace quillon {
enum class LOG_TYPE : int32_t;
}

namespace quillon::GM_TOOL {

class TcpClient : public engine::Behaviour {
    ENGINE_TYPE(TcpClient, engine::Behaviour, "GM_TOOL")
public:
    static constexpr uint16_t port = 37406;
    static constexpr std::string_view kServerIPSetting = "gmtool_server_ip";
    static constexpr std::string_view kAnyAddressSetting = "dev_gm_any_address";
    static constexpr std::string_view kDefaultServerIP = "127.0.0.1";
    static constexpr std::string_view kConfigFile = "gh/GMTool.json";
    static constexpr float kReconnectDelay = 5.0f;

    // The port attempts go to; tests point it at a listener of their own.
    static inline uint16_t connectPort = port;
    static inline TcpClient* instance = nullptr;
    static inline std::mutex async_locker;
    // Lines waiting for a connection, sent and emptied on every connection; its existence
    // enables the log forwarding. Nothing adds to it.
    static inline std::unique_ptr<std::vector<std::string>> m_cachedPacket =
        std::make_unique<std::vector<std::string>>();
    static inline std::unique_ptr<std::map<std::string, std::string>> GMConfigData;

    std::unique_ptr<GMTcpStream> m_tcpstream;
    std::unique_ptr<host::TcpSocket> m_connection;
    std::string m_connectionException;  // written before m_asyncConnected is published
    std::atomic<bool> m_asyncConnected{false};
    bool m_ByConnectFirst = true;
    std::string ServerIP;

    // Puts the link on `obj` with the configured address and starts one attempt, once.
    static void Load(engine::GameObject* obj);
    static void ReconnectServer(std::string_view ip);
    static void DisconnectServer();
    static bool Connected();
    // Whether the link may connect to the IPv4 address `ip`: a loopback address
    // (127.0.0.0/8), the "gmtool_server_ip" setting's, or any with "dev_gm_any_address" on.
    static bool IsAllowedAddress(std::string_view ip);
    static bool IsIPv6(std::string_view text);
    // The member `name` of the configuration file (read once); none when absent or empty.
    static std::optional<std::string> LoadConfig(std::string_view name);
    // Sets or (with none) removes `name` and rewrites the whole file.
    static void SaveConfig(std::string_view name, std::optional<std::string> value);
    // Formats and sends one log line while a tool is connected; otherwise drops it. A line
    // too long for a frame is dropped with one error line in the engine's log.
    static void fprintf(LOG_TYPE t, std::string_view msg, std::span<const FWArg> args);

    void CloseConnection();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    static std::map<std::string, std::string>& Config();
    static std::string ConfigPath();
    void Connect();
    void OnConnected();
    void SendSystemInfo();
    void DoReconnect(const std::string& ip);
};

}  // namespace quillon::GM_TOOL
