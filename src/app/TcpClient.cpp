/*
 * Keeps one outgoing TCP link to a developer tool and sends JSON events over it. Load or
 * ReconnectServer puts a component in the shared instance and starts Connect, whose completion on
 * the socket's thread leaves an error text and a flag. Update collects them on the main thread,
 * then either runs OnConnected, which turns the socket into a stream and greets the tool, or
 * replaces the component for another attempt. CloseConnection must run before a component goes,
 * because it waits for a completion that still uses it.
 */
#include "app/TcpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/CoroutineTool.h"
#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "app/LogTool.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "host/FileIo.h"

namespace quillon::GM_TOOL {
namespace {

using OrderedJson = nlohmann::ordered_json;

// 65536 bytes, the limit handed to ReadFile; a read that fails leaves the configuration empty.
constexpr uint64_t kMaxConfigBytes = 64 * 1024;
// The first byte of every loopback IPv4 address.
constexpr uint32_t kLoopbackNet = 127;
constexpr size_t kMovedLinesCapacity = 64;

// Texts from content may hold broken UTF-8; the event carries them with replacements
// rather than failing.
std::string Dump(const OrderedJson& event) { return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The ordered object writes event, type, text in that order; a plain json object would sort the
// keys and put text before type.
std::string LogEvent(LOG_TYPE t, std::string text) {
    OrderedJson event;
    event["event"] = "log";
    event["type"] = LogTypeName(t);
    event["text"] = std::move(text);
    return Dump(event);
}

// The line sent in the place of log lines that a tool which does not read made the link drop.
std::string DropNote(size_t dropped) {
    return LogEvent(LOG_TYPE::Warning, "GMTool link: " + std::to_string(dropped) +
                                           " log lines dropped while the tool did not read");
}

}  // namespace

std::string TcpClient::ConfigPath() { return AssetBundleUri::m_dir_root() + std::string(kConfigFile); }

// The empty map is stored before the file is read, so every early return leaves a valid, empty
// configuration and the file is not read again.
std::map<std::string, std::string>& TcpClient::Config() {
    if (GMConfigData) return *GMConfigData;
    GMConfigData = std::make_unique<std::map<std::string, std::string>>();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!host::FileIo::ReadFile(ConfigPath(), kMaxConfigBytes, bytes, error)) return *GMConfigData;
    // With exceptions turned off, broken JSON gives a discarded value, which the object test below
    // turns away.
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!doc.is_object()) return *GMConfigData;
    // Members gather in a separate map, so one bad value discards them all: a text "server_ip"
    // followed by a member holding 3 leaves the configuration empty.
    std::map<std::string, std::string> members;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string()) return *GMConfigData;  // not an object of texts: counts as empty
        members[key] = value.get<std::string>();
    }
    *GMConfigData = std::move(members);
    return *GMConfigData;
}

std::optional<std::string> TcpClient::LoadConfig(std::string_view name) {
    const auto& config = Config();
    const auto it = config.find(std::string(name));
    if (it == config.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

// The cached map changes first and the file is written from it, so a failed write is logged while
// LoadConfig already returns the new value.
void TcpClient::SaveConfig(std::string_view name, std::optional<std::string> value) {
    auto& config = Config();
    if (value) {
        config[std::string(name)] = std::move(*value);
    } else {
        config.erase(std::string(name));
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, text] : config) doc[key] = text;
    const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string error;
    try {
        // Preparing the directory may throw, whereas WriteAtomic returns false and fills error;
        // both ways end at the one log line below.
        AssetBundleUri::VerifyFileDir(ConfigPath());
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        if (host::FileIo::WriteAtomic(ConfigPath(), bytes, error)) return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    FWDebugUtil::LogError("GMTool save config failed : {0}", error);
}

void TcpClient::Load(engine::GameObject* obj) {
    if (instance || !obj) return;
    // An absent or empty "server_ip" gives none here, and the deployment setting is used in its
    // place.
    const std::optional<std::string> configured = LoadConfig("server_ip");
    TcpClient* client = obj->AddComponent<TcpClient>();
    instance = client;
    client->m_ByConnectFirst = true;
    client->ServerIP = configured ? *configured : engine::Settings::GetString(kServerIPSetting, kDefaultServerIP);
    client->Connect();
}

bool TcpClient::IsIPv6(std::string_view text) {
    in6_addr addr{};
    // inet_pton needs a terminated string, which a string_view does not promise, hence the copy.
    return ::inet_pton(AF_INET6, std::string(text).c_str(), &addr) == 1;
}

bool TcpClient::IsAllowedAddress(std::string_view ip) {
    in_addr addr{};
    // This test comes first, so even the any-address setting lets through nothing but dotted IPv4
    // text.
    if (::inet_pton(AF_INET, std::string(ip).c_str(), &addr) != 1) return false;
    if ((ntohl(addr.s_addr) >> 24) == kLoopbackNet) return true;
    // Compared as text, not as a parsed address.
    if (ip == engine::Settings::GetString(kServerIPSetting, kDefaultServerIP)) return true;
    return engine::Settings::GetBool(kAnyAddressSetting, false);
}

// Text that is neither IPv4 nor IPv6, such as a host name or an empty string, ends here without a
// log line.
void TcpClient::Connect() {
    if (!host::TcpSocket::IsIPv4(ServerIP)) {
        if (IsIPv6(ServerIP)) FWDebugUtil::LogWarning("GMTool link: {0} is an IPv6 address, not connected", ServerIP);
        return;
    }
    if (!IsAllowedAddress(ServerIP)) {
        FWDebugUtil::LogWarning("GMTool link: {0} is neither a loopback address nor {1}, not connected ({2} is off)",
                                ServerIP, kServerIPSetting, kAnyAddressSetting);
        return;
    }
    m_connection = std::make_unique<host::TcpSocket>();
    // Runs off the main thread, so it touches just these two fields and leaves the rest to Update.
    // The error is written before the release store, which makes it visible to whoever sees the
    // flag set. Capturing this holds because CloseConnection waits for the completion.
    m_connection->BeginConnect(ServerIP, connectPort, [this](const std::string& error) {
        m_connectionException = error;
        m_asyncConnected.store(true, std::memory_order_release);
    });
}

// With a link present the new attempt waits out the delay in DoReconnect; with none it starts at
// once.
void TcpClient::ReconnectServer(std::string_view ip) {
    if (TcpClient* client = instance) {
        client->CloseConnection();
        client->DoReconnect(std::string(ip));
        return;
    }
    engine::GameObject* root = GameApp::GetRootObject();
    if (!root) return;
    TcpClient* client = root->AddComponent<TcpClient>();
    instance = client;
    client->m_ByConnectFirst = false;
    client->ServerIP = std::string(ip);
    client->Connect();
}

void TcpClient::DoReconnect(const std::string& ip) {
    engine::GameObject* root = GameApp::GetRootObject();
    if (!root) root = gameObject();
    TcpClient* next = root->AddComponent<TcpClient>();
    // The successor takes over instance before this component is destroyed, so OnDestroy finds
    // another component there and leaves it alone.
    instance = next;
    next->m_ByConnectFirst = false;
    next->ServerIP = ip;
    // The client is a parameter, not a capture: the coroutine frame keeps its own copy of
    // parameters, while the lambda object is gone before the wait ends.
    next->StartCoroutine([](TcpClient* client) -> engine::Routine {
        co_yield CoroutineTool::waitForSeconds_5;
        client->Connect();
    }(next));
    engine::Object::Destroy(this);
}

void TcpClient::DisconnectServer() {
    TcpClient* client = instance;
    if (!client) return;
    client->CloseConnection();
    engine::Object::Destroy(client);
    // Cleared here as well, so Connected and fprintf see no link whenever OnDestroy comes to run.
    instance = nullptr;
}

bool TcpClient::Connected() {
    TcpClient* client = instance;
    return client && client->m_tcpstream && client->m_tcpstream->Connected();
}

// Can run twice for one component, as when DisconnectServer is followed by OnDestroy; the pointer
// tests make the second pass skip what is already closed.
void TcpClient::CloseConnection() {
    if (m_connection) {
        m_connection->Close();
        m_connection.reset();  // waits for a connect completion still running
    }
    if (m_tcpstream) {
        m_tcpstream->Close();
        m_tcpstream.reset();
    }
    LogTool::UnregisterVerboseLogs();
}

void TcpClient::OnDestroy() {
    CloseConnection();
    if (instance == this) instance = nullptr;
}

void TcpClient::Update() {
    // A component that has been replaced does nothing more, even if it is still updated.
    if (instance != this) return;
    if (m_tcpstream) {
        // Asked outside the Connected test below, so the refusal is reported even when the link is
        // already down.
        if (const uint32_t part = m_tcpstream->TakeRefusedPart()) {
            FWDebugUtil::LogError("GMTool link closed: the tool sent a frame part of {0} bytes, more than {1}", part,
                                  GMTcpStream::k_pkg_data_max);
        }
    }
    if (m_tcpstream && m_tcpstream->Connected()) {
        // Bounded: the socket thread stops reading once a budget of frames waits here.
        while (m_tcpstream->Peek() && m_tcpstream->TopMsg) {
        }
        return;
    }
    // The exchange takes each completion once, and its acquire side pairs with the release store
    // in Connect, so the error text can be read without a lock.
    if (!m_asyncConnected.exchange(false, std::memory_order_acq_rel)) return;
    if (m_connectionException.empty()) {
        OnConnected();
        return;
    }
    m_connection.reset();
    // After a silent first failure the component stays as instance, where ReconnectServer can
    // still pick it up.
    if (m_ByConnectFirst) return;
    const std::string error = m_connectionException;
    fprintf(LOG_TYPE::Error, "GMTool OnConnect error : {0}", std::array<FWArg, 1>{FWArg(error)});
    CloseConnection();
    // ServerIP belongs to this component; DoReconnect copies it to the successor before destroying
    // this one. The successor has m_ByConnectFirst false, so its failure comes back here and the
    // cycle repeats.
    DoReconnect(ServerIP);
}

void TcpClient::OnConnected() {
    try {
        // The stream must be in m_tcpstream before the greeting, since fprintf sends through that
        // field. The drop note is set before Start, so it is in place when the stream begins work.
        m_tcpstream = std::make_unique<GMTcpStream>(std::move(m_connection));
        m_tcpstream->SetDropNote(DropNote);
        m_tcpstream->Start();
        fprintf(LOG_TYPE::Warning, "GMTool client connected", {});
        LogTool::RegisterVerboseLogs();
        SendSystemInfo();
        std::vector<std::string> lines;
        lines.reserve(kMovedLinesCapacity);
        {
            // Waiting lines are moved out under the lock and sent after it is released, so a send
            // never holds it. The clear removes the moved-from strings, which would otherwise be
            // sent on the next connection.
            std::lock_guard<std::mutex> guard(async_locker);
            if (m_cachedPacket) {
                lines.insert(lines.end(), std::make_move_iterator(m_cachedPacket->begin()),
                             std::make_move_iterator(m_cachedPacket->end()));
                m_cachedPacket->clear();
            }
        }
        for (const std::string& line : lines) m_tcpstream->SendText(line);
    } catch (const std::exception& e) {
        fprintf(LOG_TYPE::Error, "GMTool OnConnect error : {0}", std::array<FWArg, 1>{FWArg(e.what())});
    }
}

// Numbers go out as text, so 8 processors are sent as "8" and all values in the event are strings.
void TcpClient::SendSystemInfo() {
    const engine::DeviceInfo& d = engine::SystemInfo::device();
    OrderedJson event;
    event["event"] = "SystemInfo";
    event["Engine.SystemInfo.deviceModel"] = d.deviceModel;
    event["Engine.SystemInfo.deviceName"] = d.deviceName;
    event["Engine.SystemInfo.deviceType"] = d.deviceType;
    event["Engine.SystemInfo.deviceUniqueIdentifier"] = d.deviceUniqueIdentifier;
    event["Engine.SystemInfo.graphicsDeviceName"] = d.graphicsDeviceName;
    event["Engine.SystemInfo.graphicsDeviceVendor"] = d.graphicsDeviceVendor;
    event["Engine.SystemInfo.graphicsDeviceVersion"] = d.graphicsDeviceVersion;
    event["Engine.SystemInfo.graphicsMemorySize"] = std::to_string(d.graphicsMemorySize);
    event["Engine.SystemInfo.graphicsShaderLevel"] = std::to_string(d.graphicsShaderLevel);
    event["Engine.SystemInfo.operatingSystem"] = d.operatingSystem;
    event["Engine.SystemInfo.processorCount"] = std::to_string(d.processorCount);
    event["Engine.SystemInfo.processorType"] = d.processorType;
    event["Engine.SystemInfo.systemMemorySize"] = std::to_string(d.systemMemorySize);
    m_tcpstream->SendText(Dump(event));
}

// Inside this class an unqualified fprintf means this member, not the C library's function.
void TcpClient::fprintf(LOG_TYPE t, std::string_view msg, std::span<const FWArg> args) {
    TcpClient* client = instance;
    if (!client || !m_cachedPacket) return;
    // Nothing is formatted for a line that is dropped.
    if (!client->m_tcpstream || !client->m_tcpstream->Connected()) return;
    const std::string event = LogEvent(t, FWDebugUtil::FormatLine(msg, args));
    try {
        client->m_tcpstream->SendText(event);
    } catch (const std::length_error& e) {
        // Straight to the engine's log: a line about a lost line must not go the same way.
        engine::Debug::LogError(std::string("GMTool log line dropped, ") + e.what());
    }
}

}  // namespace quillon::GM_TOOL
