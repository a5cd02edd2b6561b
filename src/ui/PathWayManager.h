// Collects the waypoint paths placed directly under its object by name, once `Init`
// has cached their points. Names are unique among a manager's paths: of two paths with
// one name the first is kept and the second logged.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Input.h"
#include "ui/PathWay.h"

namespace quillon {

class PathWayManager : public engine::Behaviour {
    ENGINE_TYPE(PathWayManager, engine::Behaviour, "")
public:
    PathWayManager() = default;

    std::map<std::string, engine::Ref<PathWay>, std::less<>> mPathsDic;
    engine::KeyCode viewPlacementKey = engine::KeyCode::C;

    void Init();
    // Null for a name no cached path has.
    PathWay* FindPathWay(std::string_view name) const;
};

}  // namespace quillon
