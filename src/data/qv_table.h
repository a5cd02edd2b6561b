// Byte-line reading for the account-file reader of the platform services.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/Behaviour.h"

namespace quillon {

class qv_table : public engine::Behaviour {
    ENGINE_TYPE(qv_table, engine::Behaviour, "")
public:
    static constexpr uint8_t _t = 9;   // TAB
    static constexpr uint8_t _n = 10;  // LF

    // The bytes from `start` up to and including the next LF, or to the end of `dat` when
    // no LF follows; none when `start` is not inside `dat`.
    static std::optional<std::vector<uint8_t>> readLine(std::span<const uint8_t> dat, int start);
};

}  // namespace quillon
