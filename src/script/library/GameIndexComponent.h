// The integer index that scripts keep on a scene object (the object property "GO_index");
// the level editor numbers its start-colour buttons with it. The component factory knows
// its one field, so a copy of the object keeps the index.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/SerializedField.h"

namespace quillon {

class GameIndexComponent final : public engine::Component {
    ENGINE_TYPE(GameIndexComponent, engine::Component, "")
public:
    GameIndexComponent() = default;
    static void DescribeFields(engine::FieldList& fields) { fields.Field("gameId", &GameIndexComponent::gameId); }

    // The object's index component, added when it has none.
    static GameIndexComponent* CheckArg(engine::GameObject* object);

    int32_t gameId = 0;
};

}  // namespace quillon
