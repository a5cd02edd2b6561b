// The binding between a scene object and a script module: builds the module's `self`
// table for this object (its scene object, this component and the published widget
// variables) and calls the module's "OnLoad", "OnEvent" and "OnDestroy" with it ("OnData"
// on request). It has no creation step of its own: a subclass (a script frame, a page
// slot) calls Init and then CallOnLoadFunction when its object is created. A missing
// module or function does nothing; a script error is logged by the call and stops there.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/SerializedField.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/VarObject.h"
#include "ui/LuaVariable.h"

namespace quillon {

class LuaToVariables : public engine::Behaviour {
    ENGINE_TYPE(LuaToVariables, engine::Behaviour, "")
public:
    LuaToVariables() = default;
    // The module and its widget variables, as templates give them to every kind of binding.
    static void DescribeFields(engine::FieldList& fields);

    std::string m_addon;                                     // module name, from the scene data
    std::vector<LuaVariable> m_vars;                         // widget variables, from the scene data
    std::shared_ptr<LuaToAddonMgr::AddonStruct> mLuaModule;  // null until Init found it
    int m_ref_self = -2;                                     // the self table; -2 for none
    bool m_ref_IsInit = false;                               // Init ran, found or not

    // Once: binds the module (loading it on first use) and builds the self table; later
    // calls do nothing. A module the list lacks is logged and leaves the binding unbound.
    void Init();
    // Builds the self table and keeps its reference; an exception passes to the caller.
    void ToLua();
    void CallOnLoadFunction();
    void CallOnDataFunction();
    // "OnEvent"(self, EventName, args...).
    void CallOnEvent(std::string_view EventName, std::span<const VarObject> args);

protected:
    // "OnDestroy"(self), a script frame's entry in `ui` cleared, the self table released.
    void OnDestroy() override;

private:
    std::string ObjectName() const;
};

}  // namespace quillon
