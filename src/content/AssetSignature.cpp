/*
 * Checks an update file against the configured public key. PublicKey turns the setting into PEM
 * text, and VerifyUpdateFile passes that text to the Ed25519 verifier, refusing the file if no key
 * text comes back.
 */
#include "content/AssetSignature.h"

#include <filesystem>

#include "content/AssetBundleUri.h"
#include "engine/Settings.h"
#include "host/Ed25519.h"
#include "host/FileIo.h"

namespace quillon {
namespace {

constexpr std::string_view kPemStart = "-----BEGIN";
constexpr uint64_t kMaxKeyFileSize = 64 * 1024;

}  // namespace

std::string AssetSignature::PublicKey(std::string& error) {
    const std::string value = engine::Settings::GetString(kPublicKeySetting, "");
    if (value.empty()) {
        error = "no update public key configured";
        return {};
    }
    // The marker may stand anywhere in the value. A value without it is treated as a path, so
    // damaged PEM text is reported as an unreadable file.
    if (value.find(kPemStart) != std::string::npos) return value;
    std::filesystem::path path(value);
    if (path.is_relative()) path = std::filesystem::path(AssetBundleUri::dataPath()) / path;
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!host::FileIo::ReadFile(path.string(), kMaxKeyFileSize, bytes, readError)) {
        error = "cannot read the update public key: " + readError;
        return {};
    }
    return std::string(bytes.begin(), bytes.end());
}

bool AssetSignature::VerifyUpdateFile(const std::string& file, std::string& error) {
    const std::string key = PublicKey(error);
    // The file is not looked at without a key; the error stays as PublicKey left it.
    if (key.empty()) return false;
    std::string why;
    if (!host::Ed25519::VerifyFile(file, key, &why)) {
        error = why.empty() ? "signature does not verify" : why;
        return false;
    }
    return true;
}

}  // namespace quillon
