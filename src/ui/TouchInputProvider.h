// Set-up entry of the touch dispatcher; the dispatcher is not built yet.
#pragma once

namespace quillon {

class TouchInputProvider {
public:
    static void Init();
};

}  // namespace quillon
