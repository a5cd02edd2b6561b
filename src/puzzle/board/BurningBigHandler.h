// The big fire burst of a dying monster and of a bomb: a pooled effect from
// "addons/briskos/BurningCat" that plays and gives itself back to its pool a second later.
// Its particles come with the board effects; the burst keeps its place and its timing.
#pragma once

#include <string_view>

#include "puzzle/board/PlaceholderBursts.h"

namespace quillon {

class BurningBigHandler : public PlaceholderBurst {
    ENGINE_TYPE(BurningBigHandler, PlaceholderBurst, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/BurningCat";

    BurningBigHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { PlaceholderBurst::DescribeFields(fields); }
    // A pooled burst under `parent` (none: the top of the scene); none when the pool gives none.
    static BurningBigHandler* CreateBurningCat(engine::GameObject* parent);
    void Play() { Hold("Play"); }
};

}  // namespace quillon
