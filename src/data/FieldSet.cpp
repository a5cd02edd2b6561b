/*
 * Keeps the columns of a table in two views, a list by position and a map by name, which are
 * extended together and cleared together.
 */
#include "data/FieldSet.h"

namespace quillon::Zuzud::Sheet {

const std::vector<Field>* FieldSet::operator[](std::string_view name) const {
    // Static, so the returned pointer stays valid after the call.
    static const std::vector<Field> none;
    if (name.empty()) return nullptr;
    const auto it = NameFields.find(name);
    return it != NameFields.end() ? &it->second : &none;
}

void FieldSet::Add(std::string_view name) {
    Field field{std::string(name), static_cast<int>(Fields.size())};
    auto it = NameFields.find(name);
    if (it == NameFields.end()) it = NameFields.emplace(field.Name, std::vector<Field>()).first;
    it->second.push_back(field);
    Fields.push_back(std::move(field));
}

void FieldSet::AddFromFirstLine(const char16_t* chars, int end) {
    int pieces = 1;
    // Each TAB adds one piece to the initial one: "a", TAB, TAB, "b" gives 3, and an empty line
    // still gives 1.
    for (int i = 0; i < end && chars[i] != u'\n' && chars[i] != u'\r'; ++i) pieces += chars[i] == u'\t';
    for (int i = 0; i < pieces; ++i) Add({});
}

void FieldSet::Clear() {
    Fields.clear();
    NameFields.clear();
}

}  // namespace quillon::Zuzud::Sheet
