// Trust in downloaded content. A bundle or package of the update folder is used only
// when the detached Ed25519 signature beside it ("<file>.sig", 64 bytes over the whole
// file) verifies against the public key of the deployment setting "update_public_key".
// The setting holds either the PEM text itself or the path of a PEM file (a relative
// path is taken from the application package folder). Without the setting nothing
// verifies, so unsigned update content is never used.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

class AssetSignature {
public:
    static constexpr std::string_view kPublicKeySetting = "update_public_key";

    // True when `file` carries a valid signature; false with `error` saying why.
    static bool VerifyUpdateFile(const std::string& file, std::string& error);
    // The public key as PEM text, or "" when none is configured or it cannot be read.
    static std::string PublicKey(std::string& error);
};

}  // namespace quillon
