// The seal of a receipt file: after the enciphered receipt line come a 4-byte marker
// ("QRC1" for an ordinary receipt, "QRH1" for one held back) and a 32-byte HMAC-SHA256
// tag over the marker, the receipt name and the line, under the install key.
//
// The install key is 32 random bytes made once per install and kept in the clear in its
// own file, "user/receipt.key" of the data folder (there is no key store to hold it).
// It stops receipts copied in from another install, whose tags fail; it does not stop a
// copy of the whole data folder, which carries the key. A key file that exists but
// cannot be read is never replaced, so that no key change strands a paid receipt: the
// receipts stay unchecked until it reads again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillon {

class BillSeal {
public:
    static constexpr size_t kMarkerSize = 4;
    static constexpr size_t kTagSize = 32;
    static constexpr size_t kSealSize = kMarkerSize + kTagSize;
    static constexpr size_t kKeySize = 32;
    static constexpr std::string_view kOrdinary = "QRC1";
    static constexpr std::string_view kHeld = "QRH1";
    static constexpr std::string_view kKeyFile = "user/receipt.key";

    enum class Kind : uint8_t { None, Ordinary, Held };
    using Key = std::array<uint8_t, kKeySize>;
    using Seal = std::array<uint8_t, kSealSize>;

    // The install key, made and stored when its file is missing; none, after an error
    // line, when the file exists but cannot be read or a new one cannot be stored.
    static std::optional<Key> InstallKey();

    // Throws std::runtime_error when the digest cannot be made.
    static Seal Make(const Key& key, Kind kind, std::string_view name, std::string_view line);

    // A receipt file cut into the bytes before its seal and the seal: a file that does not
    // end in a known marker and a tag has no seal, and all of it is the body.
    struct Parts {
        std::span<const uint8_t> body;
        Kind kind = Kind::None;
        std::span<const uint8_t> seal;
    };
    static Parts Split(std::span<const uint8_t> file);

    // Whether the seal is the one `key` makes for the name and the line.
    static bool Verify(const Key& key, const Parts& parts, std::string_view name, std::string_view line);
};

}  // namespace quillon
