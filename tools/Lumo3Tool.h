// The content tool behind the `lumo3` command: packs a folder into a package, lists
// and extracts packages, writes a patch between two packages, writes engine bundles,
// and signs and verifies files. Packages are read back through the same native package
// library the game uses; bundle files are checked with the engine's own decoders.
#pragma once

#include <string>
#include <vector>

class Lumo3Tool {
public:
    // Exit codes: 0 done, 1 failed (including a signature that does not verify), 2 usage.
    static int Run(int argc, char** argv);

private:
    static int Pack(const std::vector<std::string>& args);
    static int List(const std::vector<std::string>& args);
    static int Extract(const std::vector<std::string>& args);
    static int Patch(const std::vector<std::string>& args);
    static int Bundle(const std::vector<std::string>& args);
    static int Sign(const std::vector<std::string>& args);
    static int Verify(const std::vector<std::string>& args);
    static int Keygen(const std::vector<std::string>& args);
};
