// A world for a fuzz program: built once on first use and kept until the process ends (the
// fuzzer never tears down), its temporary folder removed at exit. The sample's templates are in
// the source tree, found from the program's place (<source>/build/<preset>/tests/fuzz) unless
// QUILLON_SOURCE_DIR names it. A world that cannot be built ends the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

template <class World>
World& LastingWorld() {
    static World* world = [] {
        if (!std::getenv("QUILLON_SOURCE_DIR")) {
            const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
            setenv("QUILLON_SOURCE_DIR",
                   exe.parent_path().parent_path().parent_path().parent_path().parent_path().c_str(), 0);
        }
        auto* made = new World();
        std::string error;
        if (!made->Build({}, error)) {
            std::fprintf(stderr, "no world: %s\n", error.c_str());
            std::abort();
        }
        static const std::filesystem::path folder = made->folder();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return made;
    }();
    return *world;
}

}  // namespace testsupport
