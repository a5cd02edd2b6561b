#include "engine/Shader.h"

#include <vector>

#include "engine/Resources.h"
#include "engine/TextAsset.h"

namespace engine {
namespace {

std::string_view Trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool Listed(std::string_view text, std::string_view name) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (Trimmed(text.substr(0, end)) == name) return true;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return false;
}

// Shaders handed out so far; an entry reads null once the scene that held it is gone.
std::vector<Ref<Shader>>& Found() {
    static std::vector<Ref<Shader>> found;
    return found;
}

}  // namespace

Shader* Shader::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    std::vector<Ref<Shader>>& found = Found();
    std::erase_if(found, [](const Ref<Shader>& s) { return !s; });
    for (const Ref<Shader>& s : found) {
        if (s->name() == name) return s.get();
    }
    const auto* list = Resources::Load<TextAsset>(kBuiltinList);
    if (!list || !Listed(list->text(), name)) return nullptr;
    Shader* shader = Object::Create<Shader>(name);
    found.emplace_back(shader);
    return shader;
}

}  // namespace engine
