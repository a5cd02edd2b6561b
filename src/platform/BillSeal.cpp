/*
 * Makes, cuts off and checks the keyed tag that ties a receipt line to its name and to one
 * install. InstallKey supplies the key that Make and Verify need; Split parts a file into body and
 * seal, and Verify recomputes the seal with Make and compares. Verify must be given the very name
 * and line that Make was given, since the tag covers both.
 */
#include "platform/BillSeal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/FWDebugUtil.h"
#include "engine/Application.h"
#include "host/FileIo.h"
#include "host/PathCheck.h"
#include "platform/qv_gameware.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Any kind but Held gets the ordinary marker, None included, so Verify turns None away before it
// calls Make.
std::string_view MarkerOf(BillSeal::Kind kind) {
    return kind == BillSeal::Kind::Held ? BillSeal::kHeld : BillSeal::kOrdinary;
}

}  // namespace

std::optional<BillSeal::Key> BillSeal::InstallKey() {
    std::string path;
    if (!host::PathCheck::Join(engine::Application::persistentDataPath(), kKeyFile, path)) return std::nullopt;
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is missing still counts as
    // present and is not written over.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() != fs::file_type::not_found) {
        // There is something: read it, and never write over it.
        std::vector<uint8_t> bytes;
        std::string error;
        if (ec && status.type() == fs::file_type::none) {
            error = ec.message();
        } else if (host::FileIo::ReadFile(path, kKeySize + 1, bytes, error) && bytes.size() != kKeySize) {
            error = "it holds " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(kKeySize);
        }
        // An empty error is what tells success here, so ReadFile has to fill it when it fails; a
        // wrong size fills it above.
        if (error.empty()) {
            Key key{};
            std::copy(bytes.begin(), bytes.end(), key.begin());
            return key;
        }
        FWDebugUtil::LogError("receipt key {0} cannot be read: {1}; receipts stay unchecked until it reads", path,
                              error);
        return std::nullopt;
    }
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        FWDebugUtil::LogError("receipt key: the random generator failed");
        return std::nullopt;
    }
    qv_gameware::EnsureUserPath();
    std::string error;
    // The key is returned only once it is stored: seals made with an unstored key would no longer
    // verify after a restart.
    if (!host::FileIo::WriteAtomic(path, key, error, 0600)) {
        FWDebugUtil::LogError("receipt key {0} cannot be stored: {1}", path, error);
        return std::nullopt;
    }
    return key;
}

BillSeal::Seal BillSeal::Make(const Key& key, Kind kind, std::string_view name, std::string_view line) {
    const std::string_view marker = MarkerOf(kind);
    // Marker, the name's length (4 bytes, high first), the name, the line: no two
    // names and lines give the same message.
    std::vector<uint8_t> message(marker.begin(), marker.end());
    const auto n = static_cast<uint32_t>(name.size());
    // A two-byte name gives 0, 0, 0, 2. Without the length, "ab" with "c" and "a" with "bc" would
    // make the same message.
    for (int shift = 24; shift >= 0; shift -= 8) message.push_back(static_cast<uint8_t>(n >> shift));
    message.insert(message.end(), name.begin(), name.end());
    message.insert(message.end(), line.begin(), line.end());
    Seal seal{};
    std::memcpy(seal.data(), marker.data(), kMarkerSize);
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
              seal.data() + kMarkerSize, &size) ||
        size != kTagSize) {
        throw std::runtime_error("cannot compute a receipt tag");
    }
    return seal;
}

BillSeal::Parts BillSeal::Split(std::span<const uint8_t> file) {
    Parts parts;
    parts.body = file;
    if (file.size() < kSealSize) return parts;
    const std::span<const uint8_t> seal = file.last(kSealSize);
    const std::string_view marker(reinterpret_cast<const char*>(seal.data()), kMarkerSize);
    if (marker == kOrdinary) {
        parts.kind = Kind::Ordinary;
    } else if (marker == kHeld) {
        parts.kind = Kind::Held;
    } else {
        return parts;
    }
    // A sealed file of 100 bytes gives a body of 64 and a seal of 36. Both spans point into the
    // caller's buffer, which must outlive the parts.
    parts.body = file.first(file.size() - kSealSize);
    parts.seal = seal;
    return parts;
}

bool BillSeal::Verify(const Key& key, const Parts& parts, std::string_view name, std::string_view line) {
    if (parts.kind == Kind::None || parts.seal.size() != kSealSize) return false;
    try {
        const Seal expected = Make(key, parts.kind, name, line);
        // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how
        // much of a seal matched.
        return CRYPTO_memcmp(expected.data(), parts.seal.data(), kSealSize) == 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace quillon
