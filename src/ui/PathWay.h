// A waypoint path: a scene object whose direct children are its waypoints, in child
// order, each with one integer argument a mover can read when it gets there. This is
// the straight form; BezierPath is the curved one. A manager (PathWayManager) finds
// paths by name once it has cached their points.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/SharedList.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace quillon {

struct WayPointArgs {
    int32_t args = 0;
    engine::Ref<engine::Transform> wp;

    static void DescribeFields(engine::RecordFields<WayPointArgs>& fields) {
        fields.Field("args", &WayPointArgs::args).Field("wp", &WayPointArgs::wp);
    }
};

class PathWay : public engine::Behaviour {
    ENGINE_TYPE(PathWay, engine::Behaviour, "")
public:
    static inline engine::Vector3 GizmoSize{0.7f, 0.7f, 0.7f};
    static constexpr float GizmoRadius = 0.4f;
    static constexpr const char* kNotEnoughWaypoints = "Not enough waypoints placed - minimum is 2. Cancelling.";

    PathWay() = default;
    static void DescribeFields(engine::FieldList& fields);

    std::vector<WayPointArgs> mPointsList;
    engine::Ref<engine::Transform> m_TransformCache;
    bool drawCurved = true;
    bool drawDirection = false;
    engine::Color color1{1, 0, 1, 0.5f};
    engine::Color color2{1, 0.92156863f, 0.015686275f, 0.5f};
    bool skipCustomNames = true;
    // Filled by CachePointsArray: the object's name and the waypoint positions.
    std::string mWayName;
    std::vector<engine::Vector3> mPointsArrayCache;

    engine::Transform* CachedTransform();

    // With fewer than 2 transforms: a warning, and the path stays as it was.
    virtual void Create(std::span<engine::Transform* const> array);
    // From the direct children of `PathParent` (null: this object), in child order.
    void Create(engine::Transform* PathParent);
    virtual float GetHandleSize(const engine::Vector3& pos) const;
    // Appends the waypoint positions, local or world.
    virtual void GetPathPoints(SharedList<engine::Vector3>& list, bool local) const;
    virtual engine::Transform* GetWaypoint(int index) const;
    virtual int GetWaypointArgs(int index) const;
    virtual int GetWaypointIndex(int point) const;
    virtual int GetWaypointCount() const;

    void CachePointsArray(bool local);
};

}  // namespace quillon
