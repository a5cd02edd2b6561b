/*
 * Computes the keyed digest with one MD5 object run twice: first over the inner pad and the
 * message, then over the outer pad and the first result. The key and the MD5 state are members
 * that each call changes, so calls on one instance must not overlap.
 */
#include "platform/qv_challengeresponse_md5.h"

#include <array>

namespace quillon {

qv_md5::Digest qv_challengeresponse_md5::hmac_md5(std::span<const uint8_t> message) {
    if (source.size() > kBlockSize) {
        const qv_md5::Digest& shortened = mMd5.CalcMD5(source);
        source.assign(shortened.begin(), shortened.end());
    }
    std::array<uint8_t, kBlockSize> ipad;
    std::array<uint8_t, kBlockSize> opad;
    ipad.fill(0x36);
    opad.fill(0x5C);
    // Pad bytes past the key's end keep 0x36 and 0x5C, which equals filling the key up with zeros.
    for (size_t i = 0; i < source.size(); ++i) {
        ipad[i] ^= source[i];
        opad[i] ^= source[i];
    }
    mMd5.md5_init();
    mMd5.md5_append(ipad);
    mMd5.md5_append(message);
    mMd5.md5_finish();
    // Copied out because the second run overwrites md5value.
    const qv_md5::Digest inner = mMd5.md5value;
    mMd5.md5_init();
    mMd5.md5_append(opad);
    mMd5.md5_append(inner);
    mMd5.md5_finish();
    return mMd5.md5value;
}

std::vector<uint8_t> qv_challengeresponse_md5::adding(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    std::vector<uint8_t> out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace quillon
