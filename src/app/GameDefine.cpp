/*
 * Looks rows of the define table up by number and turns their text into ints, floats, strings or
 * lists whose items are separated by '*'. The getters share one path: Row finds the row, Split
 * cuts a list and Parse reads each number, with a missing row giving zero or an empty result.
 * Nothing is kept between calls except the seven constants OnGameStart copies into static fields,
 * so it must run after the table has loaded.
 */
#include "app/GameDefine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "app/GCOptimize.h"
#include "data/MBInfoMgr.h"

namespace quillon {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A blank-padded number with an optional '+'; anything else reads as 0.
template <class T>
T Parse(std::string_view text) {
    text = Trim(text);
    // std::from_chars takes a minus sign but rejects a plus, so "+5" would read as 0 without this.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T v{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must fill the whole text: as an int, "12" gives 12, but "12a", "1.5" and a value
    // too large for the type give 0.
    return (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) ? T{} : v;
}

template <class F>
void Split(std::string_view value, F&& each) {
    for (;;) {
        const size_t star = value.find('*');
        // With no star left, the length is npos and the piece is the whole rest. "1*2*" gives "1",
        // "2" and "", and an empty value still gives one empty piece, so GetIntArray returns {0}
        // for a blank row but {} for a missing one.
        each(value.substr(0, star));
        if (star == std::string_view::npos) return;
        value.remove_prefix(star + 1);
    }
}

const mb_data_define* Row(int id) { return mb_data_define::Find(id); }

}  // namespace

void GameDefine::OnGameStart() {
    sCoinsInit = GetInt(502);
    sCoinsDaily = GetInt(503);
    sCoinsAds = GetInt(504);
    sDragForce = GetInt(506);
    sLuckySpin = GetInt(528);
    // Seconds to milliseconds; a value past the int range in milliseconds stops at its end.
    sRadishSpin = static_cast<int>(std::clamp<int64_t>(int64_t{GetInt(529)} * 1000, INT32_MIN, INT32_MAX));
    sAttackSpin = GetInt(530);
}

int GameDefine::GetInt(int nId) {
    const mb_data_define* row = Row(nId);
    return row ? Parse<int>(row->value) : 0;
}

float GameDefine::GetFloat(int nId) {
    const mb_data_define* row = Row(nId);
    return row ? Parse<float>(row->value) : 0.0f;
}

std::string GameDefine::GetString(int nId) {
    const mb_data_define* row = Row(nId);
    return row ? row->value.str() : std::string();
}

std::vector<int> GameDefine::GetIntArray(int nId) {
    std::vector<int> out;
    if (const mb_data_define* row = Row(nId))
        Split(row->value, [&](std::string_view p) { out.push_back(Parse<int>(p)); });
    return out;
}

std::vector<float> GameDefine::GetFloatArray(int nId) {
    std::vector<float> out;
    if (const mb_data_define* row = Row(nId))
        Split(row->value, [&](std::string_view p) { out.push_back(Parse<float>(p)); });
    return out;
}

std::vector<std::string> GameDefine::GetStringArray(int nId) {
    std::vector<std::string> out;
    if (const mb_data_define* row = Row(nId)) Split(row->value, [&](std::string_view p) { out.emplace_back(p); });
    return out;
}

bool GameDefine::StringCompare(std::string_view a, std::string_view b) {
    return GCOptimize::StringCompare(a, b, static_cast<int>(b.size()), "", 0);
}

void GameDefine::Reset() {
    sCoinsInit = sCoinsDaily = sCoinsAds = sDragForce = sLuckySpin = sRadishSpin = sAttackSpin = 0;
}

}  // namespace quillon
