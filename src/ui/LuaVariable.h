// One widget variable of a script module binding, as the scene data gives it: the kind
// of widget, the module, the variable's name and the widget's scene object.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/SerializedField.h"
#include "ui/UIScriptObject.h"

namespace quillon {

struct LuaVariable {
    UIScriptObject script = UIScriptObject::None;
    std::string m_addon;
    std::string m_name;
    engine::Ref<engine::GameObject> m_object;

    static void DescribeFields(engine::RecordFields<LuaVariable>& fields) {
        fields.Field("script", &LuaVariable::script, UIScriptObjectType())
            .Field("m_addon", &LuaVariable::m_addon)
            .Field("m_name", &LuaVariable::m_name)
            .Field("m_object", &LuaVariable::m_object);
    }
};

}  // namespace quillon
