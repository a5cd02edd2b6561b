/*
 * Holds an ordered list of waypoint transforms and hands out their positions and arguments. Create
 * fills the list from given transforms or from a parent's children, the getters read it, and
 * CachePointsArray takes a snapshot of name and positions for lookup by a manager. The snapshot
 * does not follow later moves or renames until it is taken again.
 */
#include "ui/PathWay.h"

#include "app/FWDebugUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace quillon {

void PathWay::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("mPointsList", &PathWay::mPointsList)
        .Field("drawCurved", &PathWay::drawCurved)
        .Field("drawDirection", &PathWay::drawDirection)
        .Field("color1", &PathWay::color1)
        .Field("color2", &PathWay::color2)
        .Field("skipCustomNames", &PathWay::skipCustomNames);
}

engine::Transform* PathWay::CachedTransform() {
    if (!m_TransformCache) m_TransformCache = transform();
    return m_TransformCache.get();
}

void PathWay::Create(std::span<engine::Transform* const> array) {
    if (array.size() < 2) {
        FWDebugUtil::LogWarning(kNotEnoughWaypoints);
        return;
    }
    // The old list goes only after the size check. New entries start with argument 0, so arguments
    // set earlier are lost even for the same transforms.
    mPointsList.clear();
    for (engine::Transform* t : array) mPointsList.push_back({0, t});
}

void PathWay::Create(engine::Transform* PathParent) {
    const engine::Transform* parent = PathParent ? PathParent : CachedTransform();
    if (!parent) return;
    // Goes through the virtual overload, so a derived path's own way of building from transforms
    // is used here too.
    Create(std::span<engine::Transform* const>(parent->children()));
}

float PathWay::GetHandleSize(const engine::Vector3& /*pos*/) const { return 1; }

void PathWay::GetPathPoints(SharedList<engine::Vector3>& list, bool local) const {
    for (const WayPointArgs& point : mPointsList) {
        const engine::Transform* t = point.wp.get();
        // Waypoints that are gone are skipped, so positions can be fewer than GetWaypointCount and
        // shift: with waypoint 1 of 0, 1, 2 gone, position 1 belongs to waypoint 2.
        if (!t) continue;
        list.Add(local ? t->localPosition() : t->position());
    }
}

engine::Transform* PathWay::GetWaypoint(int index) const {
    if (index < 0 || index >= static_cast<int>(mPointsList.size())) return nullptr;
    return mPointsList[static_cast<size_t>(index)].wp.get();
}

int PathWay::GetWaypointArgs(int index) const {
    if (index < 0 || index >= static_cast<int>(mPointsList.size())) return 0;
    return mPointsList[static_cast<size_t>(index)].args;
}

int PathWay::GetWaypointIndex(int point) const { return point; }

int PathWay::GetWaypointCount() const { return static_cast<int>(mPointsList.size()); }

void PathWay::CachePointsArray(bool local) {
    // The list is borrowed from a shared store and must be handed back by PutList below, after its
    // positions are copied out.
    SharedList<engine::Vector3>* points = SharedList<engine::Vector3>::GetList();
    GetPathPoints(*points, local);
    mPointsArrayCache.resize(static_cast<size_t>(points->Count()));
    for (int i = 0; i < points->Count(); ++i) mPointsArrayCache[static_cast<size_t>(i)] = points->Item(i);
    mWayName = gameObject()->name();
    SharedList<engine::Vector3>::PutList(points);
}

}  // namespace quillon
