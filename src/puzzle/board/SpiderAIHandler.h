// The monster behaviour of the spider (kind 2008): lays rope covers and jumps. For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class SpiderAIHandler : public EntityAIHandler {
    ENGINE_TYPE(SpiderAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SpiderAICreator";
    static constexpr std::string_view kBodyPath = "SPIDER";

    SpiderAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static SpiderAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<SpiderAIHandler>(parent, kTemplate);
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
