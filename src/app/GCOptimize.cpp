/*
 * Reuses storage across frequent calls: one static component list, a static table of number texts
 * and a per-thread string. A lookup from a component goes on to the lookup on its game object,
 * which fills the shared list and leaves it empty on return. Number texts try the table before any
 * digits are produced, and both text comparisons run through one template.
 */
#include "app/GCOptimize.h"

#include <charconv>

namespace quillon {

std::vector<engine::Component*>& GCOptimize::cacheComponents() {
    static std::vector<engine::Component*> list = [] {
        std::vector<engine::Component*> v;
        v.reserve(10);
        return v;
    }();
    return list;
}

const std::array<std::string, 101>& GCOptimize::numberCache() {
    static const std::array<std::string, 101> cache = [] {
        std::array<std::string, 101> a;
        for (int i = 0; i <= 100; ++i) a[static_cast<size_t>(i)] = std::to_string(i);
        return a;
    }();
    return cache;
}

// A reference is returned, so a value outside 0..100 needs storage that outlives the call. After
// CachedNumber(200) and CachedNumber(300) on one thread, both references read "300".
const std::string& GCOptimize::CachedNumber(int value) {
    if (value >= 0 && value <= 100) return numberCache()[static_cast<size_t>(value)];
    thread_local std::string text;
    text = X_IntToString(value);
    return text;
}

engine::Component* GCOptimize::X_GetComponent(const engine::GameObject* t, const engine::Type& type) {
    auto& list = cacheComponents();
    list.clear();
    if (!t) return nullptr;
    t->GetComponents(type, list);
    if (list.empty()) return nullptr;
    engine::Component* found = list[0];
    // Emptied so that no component pointer stays behind in the static list; the capacity is kept
    // for the next lookup.
    list.clear();
    return found;
}

engine::Component* GCOptimize::X_GetComponent(const engine::Component* t, const engine::Type& type) {
    if (!t) {
        cacheComponents().clear();
        return nullptr;
    }
    return X_GetComponent(t->gameObject(), type);
}

std::string GCOptimize::X_IntToString(int32_t value) {
    if (value >= 0 && value <= 100) return numberCache()[static_cast<size_t>(value)];
    // Magnitude in 64 bits, so the most negative value keeps all its digits.
    char numberBuffer[16];
    // Digits are written from the end backwards: -45 puts '5' at 15, '4' at 14 and '-' at 13, so
    // the text is the 3 characters from 13.
    int pos = 16;
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    do {
        numberBuffer[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) numberBuffer[--pos] = '-';
    return std::string(numberBuffer + pos, static_cast<size_t>(16 - pos));
}

// Source "abc12" matches target "abcX" with count 3 and extra "12" with extraCount 2: the lengths
// agree (5 = 3 + 2), then each piece is compared in place.
template <class View>
bool GCOptimize::CompareImpl(View source, View target, int count, View extra, int extraCount) {
    if (source.empty()) return count + extraCount == 0;
    if (static_cast<long long>(source.size()) != static_cast<long long>(count) + extraCount) return false;
    if (count <= 0) return false;
    if (static_cast<size_t>(count) > target.size()) return false;
    if (extraCount < 0 || static_cast<size_t>(extraCount) > extra.size()) return false;
    if (source.substr(0, static_cast<size_t>(count)) != target.substr(0, static_cast<size_t>(count))) return false;
    return source.substr(static_cast<size_t>(count)) == extra.substr(0, static_cast<size_t>(extraCount));
}

bool GCOptimize::StringCompare(std::string_view source, std::string_view target, int count, std::string_view extra,
                               int extraCount) {
    return CompareImpl(source, target, count, extra, extraCount);
}

bool GCOptimize::StringCompare(std::u16string_view source, std::u16string_view target, int count,
                               std::u16string_view extra, int extraCount) {
    return CompareImpl(source, target, count, extra, extraCount);
}

int32_t GCOptimize::ParseInt(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end pointer check refuses trailing characters: "12x" parses as 12 but stops at the 'x'.
    // A number beyond 32 bits sets ec and throws too.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        throw std::invalid_argument("Input string was not in a correct format.");
    }
    return v;
}

}  // namespace quillon
