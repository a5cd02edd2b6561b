// The dependency list of an object template: the logical names of the assets it
// references, loaded before the template is handed out. Only the list is kept here.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"

namespace quillon {

class PrefabRef final : public engine::Behaviour {
    ENGINE_TYPE(PrefabRef, engine::Behaviour, "")
public:
    struct ObjData {
        std::string FullName;  // logical name of a referenced asset
    };
    std::vector<ObjData> m_ObjData;
};

}  // namespace quillon
