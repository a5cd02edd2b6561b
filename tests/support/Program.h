// The built program run as a user runs it, for tests that compare its output: spawned
// with its standard output and error sent to files in a folder of the test's, waited for.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/SourceTree.h"

extern char** environ;

namespace testsupport {

// The build folder: CTest names it in QUILLON_BINARY_DIR; a test program run by hand sits
// in <build>/tests.
inline std::filesystem::path BinaryDir() {
    if (const char* dir = std::getenv("QUILLON_BINARY_DIR"); dir && *dir) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

struct ProgramOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadAllBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The built program on the installed sample, its log off, with `data` as its persistent
// folder and `args` after; its two streams are read apart through files in `scratch`.
inline ProgramOutcome RunProgram(const std::filesystem::path& data, const std::filesystem::path& scratch,
                                 const std::vector<std::string>& args) {
    const std::filesystem::path app = BinaryDir() / "samples/demo";
    std::vector<std::string> all{(BinaryDir() / "quillon").string(), "--app", app.string(), "--resources",
                                 (SourceDir() / "samples/demo/resources").string(), "--data", data.string(),
                                 "--log", "off"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (scratch / "out").string(), err = (scratch / "err").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramOutcome run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    }
    posix_spawn_file_actions_destroy(&files);
    run.out = ReadAllBytes(out);
    run.err = ReadAllBytes(err);
    return run;
}

// The output from the last line that begins with `line` on: the scripts' own prints come
// before the runner's report.
inline std::string FromLine(const std::string& out, std::string_view line) {
    const size_t at = out.rfind(std::string("\n") + std::string(line));
    return at == std::string::npos ? (out.starts_with(line) ? out : "") : out.substr(at + 1);
}

}  // namespace testsupport
