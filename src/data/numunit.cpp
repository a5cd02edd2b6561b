/*
 * Turns a number into display text and a unit name. Each public form hands ProcessUnit one
 * instance of the Format template; ProcessUnit finds the scale by repeated division and calls that
 * formatter, which writes the digits and looks up the name. The script functions go through Push,
 * which makes the same call and returns both texts to Lua. Both name tables are indexed by UNIT,
 * so they and the enum have to change together.
 */
#include "data/numunit.h"

#include <limits>

#include "data/FloatExtensions.h"
#include "data/MBLocalization.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {
namespace {

// Only a starting capacity; longer texts make the string grow.
constexpr size_t kBuilderCapacity = 8;

// Beyond the float range a value becomes an infinity (a plain cast would be undefined).
float Narrow(double v) {
    // NaN fails both comparisons and goes through the cast unchanged.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// The id doubles as the fallback, so a plural key without a text shows up as, say,
// "numunit.CM_MILLIONS".
std::string Localised(std::string_view key, bool plural) {
    std::string id(numunit::cIdPrefix);
    id += key;
    if (plural) id += 'S';
    const std::optional<std::string_view> text = MBLocalization::Find(id);
    return text ? std::string(*text) : id;
}

// "N0" without a unit; with one, `decimals` decimals and the short or the long name.
template <int kDecimals, bool kLong>
void Format(std::string& sb, double unitValue, numunit::UNIT unit, std::string& unitStr) {
    if (unit == numunit::NONE) {
        FloatExtensions::AppendDotSeparated(sb, Narrow(unitValue), 0);
        return;
    }
    FloatExtensions::AppendDotSeparated(sb, Narrow(unitValue), kDecimals);
    unitStr = kLong ? numunit::GetUnitLongName(unitValue, unit) : numunit::GetUnitShortName(unitValue, unit);
}

int Push(lua_State* L, numunit::OnProcessUnit formatter) {
    const double value = LuaRgsHelper::Get<double>(1);
    // Starts empty because Format leaves it untouched for NONE and the A_LOT result bypasses the
    // formatter; scripts then get "" as the second value.
    std::string unit;
    const std::string text = numunit::ProcessUnit(value, formatter, unit);
    lua_pushlstring(L, text.data(), text.size());
    lua_pushlstring(L, unit.data(), unit.size());
    return 2;
}

}  // namespace

// The order is that of UNIT. Names differ by case alone in places ("q" and "Q", "s" and "S"), so
// they must not be compared without regard to case.
const std::array<std::string_view, numunit::MAX_UNIT> numunit::kUnitShortNames = {
    "M",  "B",  "T",  "q",  "Q",  "s",  "S",  "o",  "N",  "d",  "U",  "D",  "Td", "qd",
    "Qd", "sd", "Sd", "Od", "Nd", "V",  "Uv", "Dv", "Tv", "qv", "Qv", "sv", "Sv", "Ov",
    "Nv", "Tg", "Ut", "Dt", "Tt", "qt", "Qt", "st", "St", "Ot", "Nt", "[X]",
};

const std::array<std::string_view, numunit::MAX_UNIT> numunit::kUnitLongNameKeys = {
    "CM_MILLION",          "CM_BILLION",          "CM_TRILLION",          "CM_QUADRILLION",
    "CM_QUINTILLION",      "CM_SEXTILLION",       "CM_SEPTILLION",        "CM_OCTILLION",
    "CM_NONILLION",        "CM_DECILLION",        "CM_UNDECILLION",       "CM_DUODECILLION",
    "CM_TREDECILLION",     "CM_QUATTORDECILLION", "CM_QUINDECILLION",     "CM_SEXDECILLION",
    "CM_SEPTENDECILLION",  "CM_OCTODECILLION",    "CM_NOVEMDECILLION",    "CM_VIGINTILLION",
    "CM_UNVIGINTILLION",   "CM_DUOVIGINTILLION",  "CM_TRESVIGINTILLION",  "CM_QUATTUORVIGINTILLION",
    "CM_QUINQUAVIGINTILLION", "CM_SESVIGINTILLION", "CM_SEPTEMVIGINTILLION", "CM_OCTOVIGINTILLION",
    "CM_NOVEMVIGINTILLION", "CM_TRIGINTILLION",   "CM_UNTRIGINTILLION",   "CM_DUOTRIGINTILLION",
    "CM_TRESTRIGINTILLION", "CM_QUATTUORTRIGINTILLION", "CM_QUINQUATRIGINTILLION", "CM_SESTRIGINTILLION",
    "CM_SEPTENTRIGINTILLION", "CM_OCTOTRIGINTILLION", "CM_NOVENTRIGINTILLION", "CM_A_LOT",
};

std::string numunit::ToShortUnit(double value, std::string& unitStr) {
    return ProcessUnit(value, Format<2, false>, unitStr);
}

std::string numunit::ToShortNoDecimalsUnit(double value, std::string& unitStr) {
    return ProcessUnit(value, Format<0, false>, unitStr);
}

std::string numunit::ToLongUnit(double value, std::string& unitStr) { return ProcessUnit(value, Format<2, true>, unitStr); }

std::string numunit::ToLongNoDecimalsUnit(double value, std::string& unitStr) {
    return ProcessUnit(value, Format<0, true>, unitStr);
}

std::string numunit::ProcessUnit(double value, OnProcessUnit formatter, std::string& unitStr) {
    std::string sb;
    sb.reserve(kBuilderCapacity);
    // Negative numbers of whatever size take this branch too: -5000000 is written out in full,
    // without a unit.
    if (value < cUnitStart) {
        formatter(sb, value, NONE, unitStr);
        return sb;
    }
    // NaN is not below a million either: it prints with the first unit.
    double a = value / cUnitStart;
    int u = MILLION;
    // For 1500000000, a starts at 1500 and one division leaves 1.5 with BILLION. Infinity never
    // shrinks, so it climbs through the units until the check inside the loop returns.
    while (a >= cNextUnit) {
        // Tested before dividing, so a value that fits the last named unit still gets that name
        // and u never reaches A_LOT.
        if (u == NOVENTRIGINTILLION) return Localised(kUnitLongNameKeys[A_LOT], false);
        a /= 1000.0;
        ++u;
    }
    formatter(sb, a, static_cast<UNIT>(u), unitStr);
    return sb;
}

std::string numunit::GetUnitShortName(double, UNIT unit) {
    // NONE is -1 and must be turned away before the cast to size_t would make it a huge index.
    if (unit < 0 || unit >= MAX_UNIT) return {};
    return std::string(kUnitShortNames[static_cast<size_t>(unit)]);
}

std::string numunit::GetUnitLongName(double unitValue, UNIT unit) {
    if (unit < 0 || unit >= MAX_UNIT) return {};
    // Compares the scaled value before rounding: 1001000 scales to 1.001 and takes the plural,
    // although two decimals show it as one.
    return Localised(kUnitLongNameKeys[static_cast<size_t>(unit)], unitValue != 1.0);
}

// Lua calls a function with nothing but its state, so each form needs an entry point of its own to
// fix the formatter.
int numunit::TOLUA_ToShortUnit(lua_State* L) { return Push(L, Format<2, false>); }
int numunit::TOLUA_ToShortNoDecimalsUnit(lua_State* L) { return Push(L, Format<0, false>); }
int numunit::TOLUA_ToLongUnit(lua_State* L) { return Push(L, Format<2, true>); }
int numunit::TOLUA_ToLongNoDecimalsUnit(lua_State* L) { return Push(L, Format<0, true>); }

void numunit::Register(lua_State*) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("ToShortUnit", TOLUA_ToShortUnit);
    LuaRgsHelper::FunctionX("ToShortNoDecimalsUnit", TOLUA_ToShortNoDecimalsUnit);
    LuaRgsHelper::FunctionX("ToLongUnit", TOLUA_ToLongUnit);
    LuaRgsHelper::FunctionX("ToLongNoDecimalsUnit", TOLUA_ToLongNoDecimalsUnit);
}

}  // namespace quillon
