// The dependency list of an object template: the logical names of the assets it
// references, loaded before the template is handed out.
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

    // Loads every dependency in order, logging the ones that give nothing, then lets go of
    // the list and of this component.
    void PreLoad();
};

}  // namespace quillon
