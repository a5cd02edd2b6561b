/*
 * Both constructors pass the text to std::runtime_error, which keeps a copy.
 */
#include "bridge/LuaException.h"

namespace bridge {

LuaException::LuaException(const std::string& message) : std::runtime_error(message) {}
LuaException::LuaException(const char* message) : std::runtime_error(message) {}

}  // namespace bridge
