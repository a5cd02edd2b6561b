// MD5 digests (RFC 1321) over OpenSSL's EVP digest: one context per object, reused for
// every digest the object makes. The digest fills `md5value`, which the next digest on
// the same object fills again.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using EVP_MD_CTX = struct evp_md_ctx_st;

namespace quillon {

struct md5_state_t {
    // The message length in bits, low word first.
    std::array<uint32_t, 2> count{};
    // The chaining state and the partial block live in the digest context.
    EVP_MD_CTX* ctx = nullptr;
};

class qv_md5 {
public:
    static constexpr uint32_t T_MASK = 0xFFFFFFFF;
    static constexpr size_t kDigestSize = 16;
    using Digest = std::array<uint8_t, kDigestSize>;

    qv_md5();
    ~qv_md5();
    qv_md5(const qv_md5&) = delete;
    qv_md5& operator=(const qv_md5&) = delete;

    md5_state_t ms;
    Digest md5value{};

    const Digest& CalcMD5(std::span<const uint8_t> data);
    // 32 lower-case hexadecimal digits, two per byte in byte order.
    std::string CalcMD5String(std::span<const uint8_t> data);
    const Digest& digest(std::span<const uint8_t> data) { return CalcMD5(data); }
    std::string digest_str(std::span<const uint8_t> data) { return CalcMD5String(data); }

    // The three stages: a fresh state, bytes added in any pieces, the digest into md5value.
    void md5_init();
    void md5_append(std::span<const uint8_t> data);
    void md5_finish();

    // Lower-case hexadecimal of any bytes.
    static std::string ToHex(std::span<const uint8_t> bytes);
};

}  // namespace quillon
