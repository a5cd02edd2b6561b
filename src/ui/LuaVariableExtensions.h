// Publishes a binding's widget variables into its module's self table: every variable
// whose name starts with "u_" is set there to its widget, by widget kind.
#pragma once

#include <span>

#include "ui/LuaVariable.h"

namespace quillon {

class LuaVariableExtensions {
public:
    // For each "u_" variable, sets self[name] (raw) in the table held by the registry
    // reference `ref_self`: the scene object for kind 10, nil for the kinds without a
    // widget (0, 5, 7, 8) and for the widget kinds whose classes are not built yet.
    static void ToLuaVarible(std::span<const LuaVariable> ref_vars, int ref_self);
};

}  // namespace quillon
