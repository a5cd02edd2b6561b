/*
 * Owns the script handles it stores: each leaves the table through Dispose, whether replaced,
 * cleared or destroyed with it.
 */
#include "ui/ScriptFuncTable.h"

#include "bridge/ScriptFunction.h"

namespace quillon {

void ScriptFuncTable::Set(std::string_view name, ScriptFunctionPtr function) {
    auto it = mFunctions.find(name);
    if (it == mFunctions.end()) {
        mFunctions.emplace(std::string(name), std::move(function));
        return;
    }
    if (it->second) it->second->Dispose();
    it->second = std::move(function);
}

void ScriptFuncTable::Clear() {
    for (auto& [name, function] : mFunctions) {
        if (function) function->Dispose();
    }
    mFunctions.clear();
}

// A name stored with an empty function keeps its entry, so callers must test both the returned
// pointer and the handle behind it.
const ScriptFunctionPtr* ScriptFuncTable::Find(std::string_view name) const {
    const auto it = mFunctions.find(name);
    return it == mFunctions.end() ? nullptr : &it->second;
}

}  // namespace quillon
