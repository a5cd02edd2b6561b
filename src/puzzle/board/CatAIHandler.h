// The monster behaviour of the cat (kind 2000): lays water-fog covers and jumps. For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class CatAIHandler : public EntityAIHandler {
    ENGINE_TYPE(CatAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CatAICreator";
    static constexpr std::string_view kBodyPath = "CAT";

    CatAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static CatAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<CatAIHandler>(parent, kTemplate);
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
