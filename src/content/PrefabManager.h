// Set-up entry of the object pools; the pools are not built yet.
#pragma once

namespace quillon {

class PrefabManager {
public:
    static void Init();
};

}  // namespace quillon
