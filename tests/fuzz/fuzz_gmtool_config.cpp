// Reads arbitrary bytes as the developer-tool configuration gh/GMTool.json: a member
// reads as none or a non-empty text, a member set afterwards reads back, and the file
// written then reads back with every member it had.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "FuzzFolder.h"
#include "app/TcpClient.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"

namespace {

using quillon::GM_TOOL::TcpClient;

constexpr size_t kMaxInput = 1 << 16;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Application::set_persistentDataPath(fuzzfolder::Path().string());
    quillon::AssetBundleUri::Reset();
    std::filesystem::create_directories(fuzzfolder::Path() / "gh");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    Prepare();
    std::ofstream(fuzzfolder::File("gh/GMTool.json"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    TcpClient::GMConfigData.reset();
    const std::optional<std::string> ip = TcpClient::LoadConfig("server_ip");
    Check(!ip || !ip->empty());
    const std::map<std::string, std::string> before = *TcpClient::GMConfigData;

    TcpClient::SaveConfig("fuzz", "value");
    Check(TcpClient::LoadConfig("fuzz") == "value");
    TcpClient::GMConfigData.reset();
    Check(TcpClient::LoadConfig("fuzz") == "value");
    std::map<std::string, std::string> expected = before;
    expected["fuzz"] = "value";
    Check(*TcpClient::GMConfigData == expected);
    return 0;
}
