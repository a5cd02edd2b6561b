// The monster behaviour of the dog (kind 2001). For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class DogAIHandler : public EntityAIHandler {
    ENGINE_TYPE(DogAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/DogAICreator";
    static constexpr std::string_view kBodyPath = "DOG";

    DogAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static DogAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<DogAIHandler>(parent, kTemplate);
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
