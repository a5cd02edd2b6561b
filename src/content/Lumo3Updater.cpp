/*
 * Holds one patching handle from construction until `Dispose`, which the destructor also calls.
 */
#include "content/Lumo3Updater.h"

#include <stdexcept>

#include "content/PkgFunctions.h"

namespace quillon {

// When this throws, the destructor does not run, and there is no handle to close.
Lumo3Updater::Lumo3Updater(const std::string& pkgPath) : rawPkg(PkgFunctions::openPackage(pkgPath)) {
    if (!rawPkg) throw std::runtime_error("can't open package: " + pkgPath);
}

bool Lumo3Updater::applyPatch(const std::string& patchPath) {
    if (!rawPkg) return false;
    return PkgFunctions::applyPatch(rawPkg, patchPath);
}

// The flag makes a second call harmless.
void Lumo3Updater::Dispose() {
    if (rawPkg && !mDisposed) PkgFunctions::closePackage(rawPkg);
    mDisposed = true;
}

}  // namespace quillon
