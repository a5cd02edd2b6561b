/*
 * Binds the table view to zlib's own 256 entries, so nothing is copied.
 */
#include "platform/qv_crc.h"

#include <type_traits>

namespace quillon {

static_assert(std::is_same_v<z_crc_t, uint32_t>, "zlib's CRC table must hold 32-bit entries");

const std::span<const uint32_t, 256> qv_crc::m_table{get_crc_table(), 256};

}  // namespace quillon
