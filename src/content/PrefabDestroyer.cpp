/*
 * Passes the destroyed object on to the pool extensions for cleanup.
 */
#include "content/PrefabDestroyer.h"

#include "content/PrefabPoolExtensions.h"

namespace quillon {

void PrefabDestroyer::OnDestroy() { PrefabPoolExtensions::GreenDestroyer(gameObject()); }

}  // namespace quillon
