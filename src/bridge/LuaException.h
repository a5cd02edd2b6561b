// A script error handed to C++ code: thrown by the bridge's protected calls and by its
// file runner, carrying the script's error text (traceback included when the error
// handler added one).
#pragma once

#include <stdexcept>
#include <string>

namespace bridge {

class LuaException : public std::runtime_error {
public:
    explicit LuaException(const std::string& message);
    explicit LuaException(const char* message);
};

}  // namespace bridge
