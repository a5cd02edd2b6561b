// Switches of the data-table loader and the index rule of the developer-tool reload.
// The loading pipeline itself comes with the loader.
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

    // The "file" cell of an index row taken for typed rows (its "use" cell holds 'c' or
    // 'x'), else none. `fieldUse` and `fieldFile` are the two columns' positions.
    static std::optional<std::string> GetTableFile(const Zuzud::Sheet::Line& line, int fieldUse, int fieldFile);
};

}  // namespace quillon
