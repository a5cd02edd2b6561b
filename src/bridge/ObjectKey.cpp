/*
 * Defaults for derived entries: the text form is the type name.
 */
#include "bridge/ObjectKey.h"

namespace bridge {

ObjectKey::~ObjectKey() = default;

std::string ObjectKey::ToString() const { return std::string(TypeName()); }

}  // namespace bridge
