// Big numbers as a short display text and a unit: 1500000 becomes "1.50" with the unit
// "M", or with the localised word for millions. Four forms (short or long unit name, two
// decimals or none), reached by scripts through the library "numunit". Long unit names
// are the localisation ids "numunit." + key, with "S" added for the plural. Numbers are
// narrowed to 32-bit floats and formatted by FloatExtensions. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <lua.hpp>
#include <string>
#include <string_view>

namespace quillon {

class numunit {
public:
    enum UNIT : int32_t {
        NONE = -1,
        MILLION = 0,
        BILLION,
        TRILLION,
        QUADRILLION,
        QUINTILLION,
        SEXTILLION,
        SEPTILLION,
        OCTILLION,
        NONILLION,
        DECILLION,
        UNDECILLION,
        DUODECILLION,
        TREDECILLION,
        QUATTORDECILLION,
        QUINDECILLION,
        SEXDECILLION,
        SEPTENDECILLION,
        OCTODECILLION,
        NOVEMDECILLION,
        VIGINTILLION,
        UNVIGINTILLION,
        DUOVIGINTILLION,
        TRESVIGINTILLION,
        QUATTUORVIGINTILLION,
        QUINQUAVIGINTILLION,
        SESVIGINTILLION,
        SEPTEMVIGINTILLION,
        OCTOVIGINTILLION,
        NOVEMVIGINTILLION,
        TRIGINTILLION,
        UNTRIGINTILLION,
        DUOTRIGINTILLION,
        TRESTRIGINTILLION,
        QUATTUORTRIGINTILLION,
        QUINQUATRIGINTILLION,
        SESTRIGINTILLION,
        SEPTENTRIGINTILLION,
        OCTOTRIGINTILLION,
        NOVENTRIGINTILLION,
        A_LOT,
        MAX_UNIT,
    };

    static constexpr std::string_view libName = "numunit";
    static constexpr std::string_view cIdPrefix = "numunit.";
    // Below this a number has no unit.
    static constexpr double cUnitStart = 1000000.0;
    // A scaled value from this on moves to the next unit; just under 1000, so that a value
    // that prints as 1,000.00 in two decimals has not moved up yet.
    static constexpr double cNextUnit = 999.99999999;

    static const std::array<std::string_view, MAX_UNIT> kUnitShortNames;
    static const std::array<std::string_view, MAX_UNIT> kUnitLongNameKeys;

    // Appends the number text of `unitValue` to `sb` and sets the unit text `unitStr`.
    using OnProcessUnit = void (*)(std::string& sb, double unitValue, UNIT unit, std::string& unitStr);

    // Number text with two decimals; `unitStr` the short unit name ("" without a unit).
    static std::string ToShortUnit(double value, std::string& unitStr);
    static std::string ToShortNoDecimalsUnit(double value, std::string& unitStr);
    // The same with the localised long unit name.
    static std::string ToLongUnit(double value, std::string& unitStr);
    static std::string ToLongNoDecimalsUnit(double value, std::string& unitStr);
    // The scaling shared by the four forms: below a million the formatter gets `value`
    // and NONE; otherwise the value in millions, divided by 1000 per unit up; past the
    // last unit the whole result is the text of "numunit.CM_A_LOT" and `unitStr` stays "".
    static std::string ProcessUnit(double value, OnProcessUnit formatter, std::string& unitStr);
    static std::string GetUnitShortName(double unitValue, UNIT unit);
    // The localised text of "numunit." + the unit's key, plus "S" unless `unitValue` is
    // exactly 1; the id itself when there is no such text.
    static std::string GetUnitLongName(double unitValue, UNIT unit);

    // Opens the script library "numunit" with the four forms.
    static void Register(lua_State* state);
    // Script functions: (number) -> number text, unit text.
    static int TOLUA_ToShortUnit(lua_State* L);
    static int TOLUA_ToShortNoDecimalsUnit(lua_State* L);
    static int TOLUA_ToLongUnit(lua_State* L);
    static int TOLUA_ToLongNoDecimalsUnit(lua_State* L);
};

}  // namespace quillon
