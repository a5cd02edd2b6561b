// How logical names compare: ordinally, ignoring ASCII case (letters fold to upper case,
// so names sort as the catalogue's sorted array and its bisection expect). Other bytes,
// including every byte of a multi-byte UTF-8 character, compare as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillon {

struct AssetNameComparer {
    using is_transparent = void;

    static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
    // Negative, 0 or positive, as `a` sorts before, with or after `b`.
    static int Compare(std::string_view a, std::string_view b);
    static bool Equals(std::string_view a, std::string_view b);
    static bool StartsWith(std::string_view name, std::string_view prefix);
    static size_t Hash(std::string_view name);
    // Writes `name` folded to upper case into `out` (room for `name.size()` bytes).
    static void Fold(std::string_view name, char* out);
    static bool IsAscii(std::string_view name);
    // Writes `name` folded as `Words(name.size())` words, each eight bytes read
    // big-endian, the last zero-padded: comparing such words as integers, then the
    // lengths, orders names exactly as `Compare` does.
    static void FoldWords(std::string_view name, uint64_t* out);
    static size_t Words(size_t size) { return (size + 7) / 8; }

    bool operator()(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
};

struct AssetNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return AssetNameComparer::Hash(name); }
};

struct AssetNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return AssetNameComparer::Equals(a, b); }
};

}  // namespace quillon
