// The crack of a copy bubble that takes a colour: the template animates it; the handler
// only gives itself back to its pool when the crack is over.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace quillon {

class CopyCrackerHandler : public engine::Behaviour {
    ENGINE_TYPE(CopyCrackerHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/CopyColorCracker";
    static constexpr float kLife = 0.8f;

    CopyCrackerHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static CopyCrackerHandler* Create(engine::GameObject* parent);

    void Play();

    engine::Ref<engine::Transform> mTransformCache;

protected:
    void Awake() override { mTransformCache = transform(); }

private:
    engine::Routine CoStartAnimation();
};

}  // namespace quillon
