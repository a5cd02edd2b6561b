/*
 * Leaves finding or adding the component to the shared CheckComponentArg template.
 */
#include "script/library/GameIndexComponent.h"

#include "script/library/ScriptComponentArg.h"

namespace quillon {

GameIndexComponent* GameIndexComponent::CheckArg(engine::GameObject* object) {
    return CheckComponentArg<GameIndexComponent>(object);
}

}  // namespace quillon
