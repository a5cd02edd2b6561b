#include "puzzle/board/BoardClasses.h"

namespace quillon {

// No board class has landed yet.
void BoardClasses::Register() {}

}  // namespace quillon
