// Patch files for ".lumo3" packages: a list of operations that add, replace and
// remove entries by name, applied all or nothing.
//
// Layout, all integers little-endian:
//   header, 12 bytes
//     char[4]  magic "L3PT"      tells a patch from a package or any other file
//     uint16   version (1)       a later layout is refused, not misapplied
//     uint16   flags (0)         reserved; unknown bits are refused
//     uint32   operation count   bounds the walk; the last operation must end the file
//   operations, back to back
//     uint8    type              1 add, 2 replace, 3 remove
//     uint8    name length n     1..255
//     n bytes  name              a relative logical name ("/" separators, no "..", "\", NUL)
//     add and replace only:
//       uint8   kind             as in the package's file table; file type 0..2
//       uint32  data size
//       bytes   data             the entry's new bytes, stored as they will be in the package
//
// Names match without regard to ASCII case, as the catalogue looks them up: of
// entries whose names differ only in case, an operation finds the first, and a remove
// takes them all. An add of a name the package holds, or a replace or remove of one
// it lacks, refuses the whole patch. Kept and replaced entries keep their file ids; an added entry takes
// one above the largest id in use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/Lumo3Layout.h"
#include "host/Lumo3Writer.h"

namespace host {

struct Lumo3PatchOp {
    enum class Type : uint8_t { Add = 1, Replace = 2, Remove = 3 };
    Type type = Type::Add;
    std::string name;
    uint8_t kind = 0;
    std::span<const uint8_t> data;  // points into the patch bytes it was parsed from
};

class Lumo3Patch {
public:
    static constexpr uint8_t kMagic[4] = {'L', '3', 'P', 'T'};
    static constexpr uint16_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 12;
    static constexpr uint32_t kMaxOperations = 1u << 20;

    static bool Parse(std::span<const uint8_t> bytes, std::vector<Lumo3PatchOp>& ops, std::string& error);
    static std::vector<uint8_t> Encode(std::span<const Lumo3PatchOp> ops);

    // The entries of the patched package, to hand to `Lumo3Writer`: kept entries in
    // their old order reading from `packageFd`, added ones after them reading from
    // the patch bytes.
    static bool Apply(std::span<const Lumo3Entry> current, int packageFd, std::span<const Lumo3PatchOp> ops,
                      std::vector<Lumo3Writer::Entry>& result, std::string& error);
};

}  // namespace host
