#include "data/MBLoadAssistor.h"

namespace quillon {

void MBLoadAssistor::Init() {}

}  // namespace quillon
