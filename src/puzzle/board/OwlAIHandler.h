// The monster behaviour of the owl (kind 2005). For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class OwlAIHandler : public EntityAIHandler {
    ENGINE_TYPE(OwlAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/OwlAICreator";
    static constexpr std::string_view kBodyPath = "OWL";

    OwlAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static OwlAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<OwlAIHandler>(parent, kTemplate);
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
