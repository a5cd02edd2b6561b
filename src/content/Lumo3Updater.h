// Applies patch files to a package file through the native package library.
#pragma once

#include <string>

namespace quillon {

class Lumo3Updater {
public:
    // Throws std::runtime_error "can't open package: <path>" when the package does not open.
    explicit Lumo3Updater(const std::string& pkgPath);
    Lumo3Updater(const Lumo3Updater&) = delete;
    Lumo3Updater& operator=(const Lumo3Updater&) = delete;
    ~Lumo3Updater() { Dispose(); }

    // False without a handle, else whether the library applied the patch.
    bool applyPatch(const std::string& patchPath);
    // Closes the patching handle once; the handle stays in place, closed.
    void Dispose();

    void* rawPkg = nullptr;

private:
    bool mDisposed = false;
};

}  // namespace quillon
