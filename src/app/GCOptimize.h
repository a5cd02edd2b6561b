// Low-garbage helpers for hot code: component lookup through one shared result
// list, integer texts from a cache and a shared digit buffer, comparison with a
// two-piece text without joining it, and map reads that give a default.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace quillon {

class GCOptimize {
public:
    // The first component of `type` (or derived) on the object that carries `t`.
    static engine::Component* X_GetComponent(const engine::Component* t, const engine::Type& type);
    static engine::Component* X_GetComponent(const engine::GameObject* t, const engine::Type& type);
    template <class T>
    static T* X_GetComponent(const engine::Component* t) {
        return dynamic_cast<T*>(X_GetComponent(t, T::StaticType()));
    }
    template <class T>
    static T* X_GetComponent(const engine::GameObject* t) {
        return dynamic_cast<T*>(X_GetComponent(t, T::StaticType()));
    }
    template <class T>
    static T* X_GetComponent(const std::vector<engine::Component*>& components) {
        for (engine::Component* c : components) {
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }

    // Decimal text. 0..100 come from the cache; every 32-bit value fits the short-string
    // buffer (11 characters at most), so no text here allocates.
    static std::string X_IntToString(int32_t value);
    static std::string X_SByteToString(int8_t value) { return X_IntToString(value); }
    static std::string X_ByteToString(uint8_t value) { return X_IntToString(value); }
    static std::string X_ShortToString(int16_t value) { return X_IntToString(value); }
    static std::string X_UShortToString(uint16_t value) { return X_IntToString(value); }
    // The cached text of 0..100; any other value gives its text in a per-thread slot that
    // the next such call overwrites.
    static const std::string& CachedNumber(int value);

    // Whether `source` equals the first `count` units of `target` followed by the first
    // `extraCount` units of `extra`. Counts are in the texts' own code units.
    static bool StringCompare(std::string_view source, std::string_view target, int count, std::string_view extra,
                              int extraCount);
    static bool StringCompare(std::u16string_view source, std::u16string_view target, int count,
                              std::u16string_view extra, int extraCount);

    template <class Map, class K>
    static typename Map::mapped_type X_TryGetValue(const Map& d, const K& k) {
        auto it = d.find(k);
        return it == d.end() ? typename Map::mapped_type{} : it->second;
    }
    // The stored text parsed as a decimal int; 0 when missing; throws on bad text.
    template <class Map, class K>
    static int32_t X_TryGetInt(const Map& d, const K& k) {
        auto it = d.find(k);
        if (it == d.end()) return 0;
        return ParseInt(it->second);
    }

    static std::vector<engine::Component*>& cacheComponents();
    static const std::array<std::string, 101>& numberCache();

private:
    static int32_t ParseInt(std::string_view text);
    template <class View>
    static bool CompareImpl(View source, View target, int count, View extra, int extraCount);
};

class ShortcutExtensionsDict10 {
public:
    template <class Map, class K>
    static typename Map::mapped_type TryGetValue(const Map& d, const K& k) {
        return GCOptimize::X_TryGetValue(d, k);
    }
};

}  // namespace quillon
