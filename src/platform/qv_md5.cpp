/*
 * Computes MD5 digests through one OpenSSL context that lives as long as its object. A digest runs
 * init, append any number of times, then finish, which leaves the result in md5value; CalcMD5 does
 * all three, and the hex form is built from its result.
 */
#include "platform/qv_md5.h"

#include <openssl/evp.h>

#include <new>

namespace quillon {
namespace {

// Fetched once: an implicit fetch on every digest would cost more than a short digest.
const EVP_MD* Md5() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

}  // namespace

qv_md5::qv_md5() {
    ms.ctx = EVP_MD_CTX_new();
    if (!ms.ctx) throw std::bad_alloc();
    // Bytes appended before any md5_init start a fresh digest.
    md5_init();
}

qv_md5::~qv_md5() { EVP_MD_CTX_free(ms.ctx); }

void qv_md5::md5_init() {
    ms.count = {0, 0};
    EVP_DigestInit_ex2(ms.ctx, Md5(), nullptr);
}

void qv_md5::md5_append(std::span<const uint8_t> data) {
    // The two halves are joined so that a carry out of the low word reaches the high one; size
    // times 8 turns bytes into bits.
    const uint64_t bits =
        ((static_cast<uint64_t>(ms.count[1]) << 32) | ms.count[0]) + (static_cast<uint64_t>(data.size()) << 3);
    ms.count = {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
    if (!data.empty()) EVP_DigestUpdate(ms.ctx, data.data(), data.size());
}

// A failed digest reads as sixteen zero bytes, not as the previous value. Call md5_init before
// appending again.
void qv_md5::md5_finish() {
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ms.ctx, md5value.data(), &size) != 1 || size != kDigestSize) md5value.fill(0);
}

const qv_md5::Digest& qv_md5::CalcMD5(std::span<const uint8_t> data) {
    md5_init();
    md5_append(data);
    md5_finish();
    return md5value;
}

std::string qv_md5::CalcMD5String(std::span<const uint8_t> data) { return ToHex(CalcMD5(data)); }

std::string qv_md5::ToHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        s[2 * i] = kDigits[bytes[i] >> 4];
        s[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return s;
}

}  // namespace quillon
