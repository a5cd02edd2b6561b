// Localisation. For now: its set-up entry (the localisation object is not built yet) and
// the sorted text tables that the update screen reads its texts from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class MBLocalization {
public:
    struct TextEntry {
        std::string key;
        std::string text;
    };
    // Sorted by key, for binary search.
    using TextArray = std::vector<TextEntry>;

    static void Init();

    // Lines of a key, a tab and a text from `text1`, then `text2` (either may be none);
    // a key met again replaces the earlier text.
    static TextArray LoadTextArray(std::optional<std::string_view> text1, std::optional<std::string_view> text2);
    // The text of the part of `id` after its first "." (all of `id` without one); `id`
    // itself when the table is null, the key part is empty or the key is missing.
    static std::string Find(const TextArray* table, std::string_view id);
};

}  // namespace quillon
