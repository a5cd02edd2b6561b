// Checks a name before it becomes part of a file-system path. Logical names and
// package entry names come from content and may be hostile: an absolute name, a
// ".." segment, a backslash or a NUL could reach outside the folder meant to hold it.
// Script file names (snapshots, data files, gallery copies) follow their own rule,
// `ResolveScriptPath`: they may be absolute, but must end up inside the data folder and
// away from the files that hold the preferences, receipts and accounts.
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

    // The one rule for file names that scripts give. A relative `path` resolves under
    // `root`, an absolute one is taken as given. The result, made canonical (".." and the
    // links that exist resolved, the part that does not exist yet normalised), must be
    // `root` itself or lie inside it, and must not be "prefs.json", a name beginning
    // "prefs.json." (the kept-aside copy and the atomic writer's temporaries), "bill" or
    // "user" or anything under them, judged relative to the canonical `root`. An empty
    // path, a NUL or a backslash is refused. True with the canonical path in `out`;
    // false (and `out` untouched) otherwise.
    static bool ResolveScriptPath(std::string_view path, std::string_view root, std::string& out);
};

}  // namespace host
