// The monster behaviour of the firefly (kind 2006). For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"

namespace quillon {

class FireflyAIHandler : public EntityAIHandler {
    ENGINE_TYPE(FireflyAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/FireflyAICreator";
    static constexpr std::string_view kBodyPath = "FIREFLY";

    FireflyAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static FireflyAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<FireflyAIHandler>(parent, kTemplate);
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon
