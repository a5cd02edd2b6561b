// Number texts for display. The device culture is fixed to en-US: ',' between groups of
// three integer digits, '.' before the decimals, and halves rounded away from zero. The
// value is a 32-bit float, and its exact binary value is what gets rounded, so 0.125f
// with two decimals gives "0.13" and 999.999999 (which is 1000.0f) gives "1,000.00".
#pragma once

#include <string>
#include <string_view>

namespace quillon {

class FloatExtensions {
public:
    // The most decimals a format asks for.
    static constexpr int cMaxDecimals = 9;

    // `value` in the numeric format `format`: "N" or "n" and the number of decimals
    // ("N0", "N2"); any other format gives two decimals, as a bare "N" does.
    static std::string ToDotSeparated(float value, std::string_view format);
    // Appends `value` with `decimals` decimals (0 to cMaxDecimals) to `out`; NaN and the
    // infinities as "NaN", "∞" and "-∞"; a value that rounds to zero has no sign.
    static void AppendDotSeparated(std::string& out, float value, int decimals);
};

}  // namespace quillon
