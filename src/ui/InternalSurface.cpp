#include "ui/InternalSurface.h"

namespace quillon {

void InternalSurface::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("m_addon", &LuaToVariables::m_addon);
}

void InternalSurface::Awake() {
    Init();
    CallOnLoadFunction();
}

}  // namespace quillon
