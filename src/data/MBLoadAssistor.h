// Set-up entry of the data-table loader; the loader is not built yet.
#pragma once

namespace quillon {

class MBLoadAssistor {
public:
    static void Init();
};

}  // namespace quillon
