// The big fire burst of a dying monster: a pooled effect from "addons/briskos/BurningCat"
// that plays and gives itself back to its pool a second later. Its particles come with
// the board effects; the burst keeps its place and its timing.
#pragma once

#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"

namespace quillon {

class BurningBigHandler : public engine::Behaviour {
    ENGINE_TYPE(BurningBigHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/BurningCat";

    BurningBigHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    // A pooled burst under `parent` (none: the top of the scene); none when the pool gives none.
    static BurningBigHandler* CreateBurningCat(engine::GameObject* parent);
    void Play();

private:
    engine::Routine CoRecycle();
};

}  // namespace quillon
