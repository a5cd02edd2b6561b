#include "host/PathCheck.h"

namespace host {

bool PathCheck::IsSafeRelative(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool PathCheck::Join(std::string_view base, std::string_view name, std::string& out) {
    if (!IsSafeRelative(name)) return false;
    std::string joined(base);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    out = std::move(joined);
    return true;
}

}  // namespace host
