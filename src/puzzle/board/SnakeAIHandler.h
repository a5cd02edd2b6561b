// The monster behaviour of the snake (kind 2007): turns its shields. For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class SnakeAIHandler : public EntityAIHandler {
    ENGINE_TYPE(SnakeAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SnakeAICreator";
    static constexpr std::string_view kBodyPath = "SNAKE";

    SnakeAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static SnakeAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<SnakeAIHandler>(parent, kTemplate);
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
