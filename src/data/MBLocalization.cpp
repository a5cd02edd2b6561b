#include "data/MBLocalization.h"

#include <algorithm>
#include <map>

namespace quillon {
namespace {

void ParseLines(std::string_view text, std::map<std::string, std::string, std::less<>>& out) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) continue;
        out.insert_or_assign(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
    }
}

}  // namespace

void MBLocalization::Init() {}

MBLocalization::TextArray MBLocalization::LoadTextArray(std::optional<std::string_view> text1,
                                                        std::optional<std::string_view> text2) {
    std::map<std::string, std::string, std::less<>> merged;
    if (text1) ParseLines(*text1, merged);
    if (text2) ParseLines(*text2, merged);
    TextArray table;
    table.reserve(merged.size());
    for (auto& [key, text] : merged) table.push_back({key, std::move(text)});
    return table;
}

std::string MBLocalization::Find(const TextArray* table, std::string_view id) {
    if (!table) return std::string(id);
    const size_t dot = id.find('.');
    const std::string_view key = dot == std::string_view::npos ? id : id.substr(dot + 1);
    if (key.empty()) return std::string(id);
    const auto it = std::lower_bound(table->begin(), table->end(), key,
                                     [](const TextEntry& e, std::string_view k) { return e.key < k; });
    if (it == table->end() || it->key != key) return std::string(id);
    return it->text;
}

}  // namespace quillon
