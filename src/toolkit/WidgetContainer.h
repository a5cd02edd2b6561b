// Base of components that arrange or drive widgets without drawing themselves.
#pragma once

#include "engine/Behaviour.h"

namespace toolkit {

class WidgetContainer : public engine::Behaviour {
    ENGINE_TYPE(WidgetContainer, engine::Behaviour, "Toolkit")
public:
    WidgetContainer() = default;
};

}  // namespace toolkit
