#include "data/MBLoader.h"

namespace quillon {

std::optional<std::string> MBLoader::GetTableFile(const Zuzud::Sheet::Line& line, int fieldUse, int fieldFile) {
    const std::optional<std::string>& use = line[fieldUse];
    if (!use || use->find_first_of("cx") == std::string::npos) return std::nullopt;
    return line[fieldFile];
}

}  // namespace quillon
