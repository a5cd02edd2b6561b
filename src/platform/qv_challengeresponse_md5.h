// HMAC-MD5 (RFC 2104, 64-byte block) under a key kept from construction.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/qv_md5.h"

namespace quillon {

class qv_challengeresponse_md5 {
public:
    explicit qv_challengeresponse_md5(std::span<const uint8_t> key) : source(key.begin(), key.end()) {}

    // The key. One longer than a block is replaced by its digest on first use.
    std::vector<uint8_t> source;

    qv_md5::Digest digest(std::span<const uint8_t> message) { return hmac_md5(message); }
    qv_md5::Digest hmac_md5(std::span<const uint8_t> message);

    // `a` followed by `b`.
    static std::vector<uint8_t> adding(std::span<const uint8_t> a, std::span<const uint8_t> b);

    static constexpr size_t kBlockSize = 64;

private:
    qv_md5 mMd5;
};

}  // namespace quillon
