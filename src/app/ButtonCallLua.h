// A dialog button of the update screen: a click hands the button's name, set in the
// screen's template, to the update script.
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "toolkit/EventReceiver.h"

namespace quillon {

class ButtonCallLua : public engine::Behaviour, public toolkit::EventReceiver {
    ENGINE_TYPE(ButtonCallLua, engine::Behaviour, "")
public:
    std::string luaFunction;

    static void DescribeFields(engine::FieldList& fields);

    void onClick();
    // The toolkit's click on the button's object.
    void OnClick() override { onClick(); }
};

}  // namespace quillon
