// Publishes a binding's widget variables into its module's self table: every variable
// whose name starts with "u_" is set there, under its full name, to the component its
// kind names on its scene object (nil for other kinds and missing components).
#pragma once

#include <span>
#include <string_view>

#include "ui/LuaVariable.h"

namespace quillon {

class LuaVariableExtensions {
public:
    static constexpr std::string_view kPublishedPrefix = "u_";

    // Sets self[name] (raw) in the table held by the registry reference `ref_self`.
    static void ToLuaVarible(std::span<const LuaVariable> ref_vars, int ref_self);
    static bool CheckStartsWith(std::string_view n, std::string_view u) { return n.starts_with(u); }
};

}  // namespace quillon
