#include "data/MBLocalization.h"

namespace quillon {

void MBLocalization::Init() {}

}  // namespace quillon
