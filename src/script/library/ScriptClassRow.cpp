/*
 * Turns a class's row table into registration calls, in table order, on the class that is
 * currently open; callers must therefore open the class first.
 */
#include "script/library/ScriptClassRow.h"

#include "script/library/LuaToGameFunc.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void ScriptClassRow::AddAll(std::span<const ScriptClassRow> rows, const engine::Type& type) {
    for (const ScriptClassRow& row : rows) {
        switch (row.kind) {
            case Kind::Function:
                // A function row keeps its body in `get`; its `set` is ignored.
                LuaToGameFunc::AddFunction({row.name, row.get});
                break;
            case Kind::Property:
                LuaRgsHelper::PropertyX(row.name, row.get, row.set);
                break;
            case Kind::ClassType:
                LuaRgsHelper::ClassType(type);
                break;
        }
    }
}

}  // namespace quillon
