// Ed25519 detached signatures over whole files, through OpenSSL. The package tool
// signs content with a private key; the content pipeline verifies downloaded files
// (`<file>.sig`, 64 raw bytes) against a public key before it uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Ed25519 {
public:
    static constexpr size_t kSignatureSize = 64;

    // A fresh key pair as PEM texts (PKCS#8 private key, SubjectPublicKeyInfo public key).
    static bool GenerateKeyPair(std::string& privatePem, std::string& publicPem, std::string* error = nullptr);

    static bool Sign(std::string_view privatePem, std::span<const uint8_t> message, std::vector<uint8_t>& signature,
                     std::string* error = nullptr);
    // True only for a 64-byte signature of `message` by the Ed25519 key `publicPem`.
    static bool Verify(std::string_view publicPem, std::span<const uint8_t> message,
                       std::span<const uint8_t> signature, std::string* error = nullptr);

    static std::string SignaturePath(std::string_view file) { return std::string(file) + ".sig"; }
    // Signs the bytes of `file` into `SignaturePath(file)`.
    static bool SignFile(const std::string& file, std::string_view privatePem, std::string* error = nullptr);
    // Checks `file` against `signatureFile` (by default `SignaturePath(file)`).
    static bool VerifyFile(const std::string& file, std::string_view publicPem, std::string* error = nullptr,
                           const std::string& signatureFile = {});
};

}  // namespace host
