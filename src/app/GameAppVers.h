// Version configuration and first-run check. Not built yet: the configuration reads
// as present, so the start goes on, and the first-run check does nothing.
#pragma once

namespace quillon {

class GameAppVers {
public:
    static bool LoadConfig();
    static void CheckFirstRun();
};

}  // namespace quillon
