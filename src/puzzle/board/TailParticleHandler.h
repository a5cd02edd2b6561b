// The trail of a flying shot. No trail template exists, so none is ever made: a caller
// that asks for one gets none and the shot flies without a trail.
#pragma once

#include "engine/Behaviour.h"

namespace quillon {

class TailParticleHandler : public engine::Behaviour {
    ENGINE_TYPE(TailParticleHandler, engine::Behaviour, "")
public:
    TailParticleHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    // Always none.
    static TailParticleHandler* Create(engine::GameObject* parent) { return nullptr; }
    // Clears the trail's points; a trail keeps none here.
    void Clear() {}
};

}  // namespace quillon
