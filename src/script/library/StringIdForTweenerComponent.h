// A unique id for the tweens of one scene object, made when the component is: 16 bytes
// of the system's cryptographic random generator written as 32 lower-case hexadecimal
// digits. Scene content sets it up; no template carries it, and a copy of the object
// must not share it.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace quillon {

class StringIdForTweenerComponent final : public engine::Component {
    ENGINE_TYPE(StringIdForTweenerComponent, engine::Component, "")
public:
    StringIdForTweenerComponent() : StringIdForTweener(Generate()) {}

    // The object's id component, added when it has none.
    static StringIdForTweenerComponent* CheckArg(engine::GameObject* object);
    // A new id. Throws std::runtime_error when the random generator fails.
    static std::string Generate();

    std::string StringIdForTweener;
};

}  // namespace quillon
