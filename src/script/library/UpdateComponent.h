// A script function called every frame for its scene object (the object property
// "GO_onUpdate"). The component owns the function's handle: storing another releases the
// old one at once, and destroying the component releases it, except while the
// application quits. A call that fails is logged and made again the next frame. Scripts
// add it at run time; no template carries it, and a copy of the object does not share it.
#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "script/runtime/TypeOf.h"

namespace quillon {

class UpdateComponent final : public engine::Behaviour {
    ENGINE_TYPE(UpdateComponent, engine::Behaviour, "")
public:
    UpdateComponent() = default;

    // The object's per-frame component, added when it has none.
    static UpdateComponent* CheckArg(engine::GameObject* object);

    // Releases the function held now and keeps `fn`; none leaves no per-frame call.
    void SetUpdate(ScriptFunctionPtr fn);

    ScriptFunctionPtr fnUpdate;  // none: nothing is called

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Release();
};

}  // namespace quillon
