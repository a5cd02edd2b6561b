/*
 * Registers the script function name as an engine field and passes it to GameUpdater when a click
 * arrives.
 */
#include "app/ButtonCallLua.h"

#include "app/GameUpdater.h"

namespace quillon {

void ButtonCallLua::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("luaFunction", &ButtonCallLua::luaFunction);
}

void ButtonCallLua::onClick() { GameUpdater::DialogButtonClick(luaFunction); }

}  // namespace quillon
