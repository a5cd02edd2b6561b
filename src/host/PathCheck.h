// Checks a name before it becomes part of a file-system path. Logical names and
// package entry names come from content and may be hostile: an absolute name, a
// ".." segment, a backslash or a NUL could reach outside the folder meant to hold it.
#pragma once

#include <string>
#include <string_view>

namespace host {

class PathCheck {
public:
    // True for a non-empty relative name with "/" separators only, no NUL, no
    // backslash, no leading "/" and no ".." segment.
    static bool IsSafeRelative(std::string_view name);

    // `base` + "/" + `name` when `name` is safe; false (and `out` untouched) otherwise.
    static bool Join(std::string_view base, std::string_view name, std::string& out);
};

}  // namespace host
