// The JSON description of a data table: its columns, its data files under "mb/" and the
// title rows the script packing skips. Every member is optional in the text; an absent
// one keeps its default. The table index's own description has the same shape.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::Zuzud::Sheet {

struct RawField {
    std::string name;
    std::string type;   // "int", "float", "string", "int[]", "float[]", "string[]": read by the script packing
    int32_t index = 0;  // > 0: element `index` of a multi array for scripts
    bool ignore = false;
};

struct RawConfig {
    std::vector<RawField> fields;
    std::vector<std::string> files;
    int32_t ignoreTitle = 1;

    // The description in `text`, filled member by member by name; none for the JSON text
    // null. Text that is not JSON, or not an object, or a member of the wrong type, throws
    // std::runtime_error (nlohmann::json::exception for the first) with what was wrong.
    static std::optional<RawConfig> FromJson(std::string_view text);
};

}  // namespace quillon::Zuzud::Sheet
