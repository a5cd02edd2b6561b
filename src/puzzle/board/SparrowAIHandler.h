// The monster behaviour of the sparrow (kind 2003): swaps places with bubbles. For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class SparrowAIHandler : public EntityAIHandler {
    ENGINE_TYPE(SparrowAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/SparrowAICreator";
    static constexpr std::string_view kBodyPath = "SPARROW";

    SparrowAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static SparrowAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<SparrowAIHandler>(parent, kTemplate);
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
