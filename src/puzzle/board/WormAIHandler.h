// The monster behaviour of the worm (kind 2002), whose body fills the rows around it. For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class WormAIHandler : public EntityAIHandler {
    ENGINE_TYPE(WormAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/WormAICreator";
    static constexpr std::string_view kBodyPath = "WORM";

    WormAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static WormAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<WormAIHandler>(parent, kTemplate);
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
