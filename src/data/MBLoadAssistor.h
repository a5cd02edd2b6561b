// The start-up load of the data tables: the table list from the index and each table's
// description. The frame-stepped load routine that reads and converts the tables comes
// with the loading pipeline; `Init` starts nothing yet.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/RawConfig.h"

namespace quillon {

class MBLoadAssistor {
public:
    static constexpr std::string_view kIndexUri = "mb/json/index_list";

    // One table of the index, in load order.
    struct TableInfo {
        std::string name;  // the index's "file" cell
        std::string uri;   // "mb/json/" + name
        std::optional<Zuzud::Sheet::RawConfig> config;
        bool useLua = false;  // packed script columns
        bool useCS = false;   // typed rows
    };

    std::vector<TableInfo> mTableInfos;

    static void Init();

    // The description of a table, `fileUri` being "mb/json/" + its name; none, with a log
    // line, when it is missing, not a valid description or lists no files.
    static std::optional<Zuzud::Sheet::RawConfig> LoadTableConfig(std::string_view fileUri);

    // Reads the index into `mTableInfos`: each row whose "use" marks typed rows ('c'),
    // script columns ('u') or both ('x'); rows without a "file" or "use" cell are skipped.
    // False, with a log line, when the index cannot be read.
    bool LoadTableInfos();
};

}  // namespace quillon
