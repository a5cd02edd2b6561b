// The columns of a tab-separated table: each field's name and 0-based position, and
// every field of a name in column order (a name may label several columns).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::Zuzud::Sheet {

struct Field {
    std::string Name;
    int Index = 0;
};

class FieldSet {
public:
    std::vector<Field> Fields;
    std::map<std::string, std::vector<Field>, std::less<>> NameFields;

    // Every field of `name` in column order: null for an empty name, and an empty list for
    // a name that no field bears, so that a reader treats a missing column like a missing cell.
    const std::vector<Field>* operator[](std::string_view name) const;

    // Appends a field at the next position.
    void Add(std::string_view name);
    // For a text without description: one unnamed field per TAB-separated piece of its
    // first line (the units before the first LF or CR), empty pieces counted.
    void AddFromFirstLine(const char16_t* chars, int end);
    void Clear();
    int Count() const { return static_cast<int>(Fields.size()); }
};

}  // namespace quillon::Zuzud::Sheet
