// Script function handles kept by name, as the scroll widgets' script classes store them:
// a handle stored under a name that is taken releases the old one, and Clear releases all.
// Names are looked up as they are given, without a copy: a callback that finds its
// function on every drag step allocates nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/runtime/TypeOf.h"

namespace quillon {

class ScriptFuncTable {
public:
    explicit ScriptFuncTable(size_t capacity) { mFunctions.reserve(capacity); }
    ~ScriptFuncTable() { Clear(); }
    ScriptFuncTable(const ScriptFuncTable&) = delete;
    ScriptFuncTable& operator=(const ScriptFuncTable&) = delete;

    void Set(std::string_view name, ScriptFunctionPtr function);
    void Clear();
    // The handle under `name`; null when none.
    const ScriptFunctionPtr* Find(std::string_view name) const;
    size_t size() const { return mFunctions.size(); }

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, ScriptFunctionPtr, NameHash, std::equal_to<>> mFunctions;
};

}  // namespace quillon
