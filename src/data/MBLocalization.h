// Set-up entry of localisation (the localisation object and the chosen language); localisation is not built yet.
#pragma once

namespace quillon {

class MBLocalization {
public:
    static void Init();
};

}  // namespace quillon
