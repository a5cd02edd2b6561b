// Switches of the data-table loader, its post-load step, the synchronous reload of the
// typed rows that the developer tool asks for, and the index rule of that reload.
#pragma once

#include <optional>
#include <string>

#include "data/Table.h"

namespace quillon {

class MBLoader {
public:
    // Set when the start-up load starts; it never starts twice.
    static inline bool mIsForceDoLoaded = false;
    // Set after the start-up load: from then on conversions update rows in place.
    static inline bool mIsForceDoReload = false;

    // After the start-up load: rows update in place from now on, and the global defines
    // read their constants.
    static void PostLoad();
    // Reads every table of the index marked for typed rows again, in one call, updating
    // the rows that game code holds. Packed script columns are not rebuilt. Nothing loads
    // when the index cannot be read.
    static void LoadAll();

    // The "file" cell of an index row taken for typed rows (its "use" cell holds 'c' or
    // 'x'), else none. `fieldUse` and `fieldFile` are the two columns' positions.
    static std::optional<std::string> GetTableFile(const Zuzud::Sheet::Line& line, int fieldUse, int fieldFile);
};

}  // namespace quillon
