#include "host/PathCheck.h"

#include "engine/AssetPath.h"

namespace host {

bool PathCheck::IsSafeRelative(std::string_view name) { return engine::AssetPath::IsSafeRelative(name); }

bool PathCheck::Join(std::string_view base, std::string_view name, std::string& out) {
    if (!IsSafeRelative(name)) return false;
    std::string joined(base);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    out = std::move(joined);
    return true;
}

}  // namespace host
