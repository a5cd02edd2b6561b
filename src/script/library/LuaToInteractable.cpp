#include "script/library/LuaToInteractable.h"

#include <stdexcept>

#include "app/GCOptimize.h"
#include "script/library/InteractableComponent.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/JellyButton.h"

namespace quillon {
namespace {

int Switch(bool on) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) throw std::invalid_argument("Interactable: no scene object");
    InteractableComponent::CheckArg(go)->set_interactable(on);
    // The button switches its own collider too and shows its normal or disabled state.
    if (auto* button = GCOptimize::X_GetComponent<JellyButton>(go)) button->set_interactable(on);
    return 0;
}

}  // namespace

int LuaToInteractable::Enable(lua_State*) { return Switch(true); }

int LuaToInteractable::Disable(lua_State*) { return Switch(false); }

}  // namespace quillon
