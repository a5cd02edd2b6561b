// The clear goal of a level as the level editor edits it.
#pragma once

#include <cstdint>

namespace quillon {

enum class EditClearType : uint8_t { AllBurst = 0, CollectRubberDuck = 1, Spinner = 2 };

}  // namespace quillon
