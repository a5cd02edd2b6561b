// Writes a ".lumo3" package: header, file table, then every entry's bytes unaltered
// and in the order given. Used by the patcher of the package library and by the
// package tool; the file is replaced atomically, so a reader never sees half a package.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

class Lumo3Writer {
public:
    struct Entry {
        int32_t id = 0;
        uint8_t kind = 0;
        std::string name;
        uint32_t size = 0;
        // The bytes come from memory when `data` is set, else from `fd` at `fdOffset`.
        const uint8_t* data = nullptr;
        int fd = -1;
        uint64_t fdOffset = 0;
    };

    // False with `error` set on a bad name, a repeated id or name, a package that
    // would pass 2 GiB, or a failed read or write; the old file is then untouched.
    static bool Write(const std::string& path, std::span<const Entry> entries, std::string& error);
};

}  // namespace host
