// The curved waypoint path: each waypoint carries two handle children (incoming first,
// then outgoing), and the path samples cubic Bezier segments between consecutive
// waypoints into `mPathPoints` (world space) when it wakes and on every Create; it does
// not follow waypoints that move afterwards. Its path points (GetPathPoints) are the
// waypoints themselves, not the sampled curve.
#pragma once

#include <vector>

#include "ui/PathWay.h"

namespace quillon {

struct BezierPoint {
    engine::Ref<engine::Transform> wp;
    // cp[0] the incoming handle (the waypoint's first child), cp[1] the outgoing one.
    std::vector<engine::Ref<engine::Transform>> cp;

    static void DescribeFields(engine::RecordFields<BezierPoint>& fields) {
        fields.Field("wp", &BezierPoint::wp).Field("cp", &BezierPoint::cp);
    }
};

class BezierPath : public PathWay {
    ENGINE_TYPE(BezierPath, PathWay, "")
public:
    // Samples per unit of detail.
    static constexpr float kSamplesPerDetail = 10;
    // The largest detail a segment is sampled at (2561 samples): scene content may give
    // any number, and an endless or huge one would never end or overflow the count.
    static constexpr float kMaxDetail = 256;

    BezierPath() = default;
    static void DescribeFields(engine::FieldList& fields);

    std::vector<BezierPoint> mBezierPoints;
    std::vector<engine::Vector3> mPathPoints;
    float pathDetail = 1;
    bool customDetail = false;
    std::vector<float> mSegmentDetail;
    bool showHandles = true;
    bool connectHandles = true;
    engine::Color color3{0.42352942f, 0.5921569f, 1, 1};

    using PathWay::Create;
    void Create(std::span<engine::Transform* const> array) override;
    engine::Transform* GetWaypoint(int index) const override;
    // The waypoint at which sample `point` of the curve lies; -1 when none.
    int GetWaypointIndex(int point) const override;
    int GetWaypointCount() const override;

    void CalculatePath();
    // Appends floor(detail × 10) + 1 samples from t = 0 to `out`: none for a detail below
    // 0 or not a number, the single point p0 for a detail of 0; a detail above kMaxDetail
    // is sampled at kMaxDetail.
    static void GetPoints(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                          const engine::Vector3& p3, float detail, SharedList<engine::Vector3>& out);

    void Awake() override;

private:
    float SegmentDetail(size_t segment) const;
    // The samples from which the shared end point and every other repeat are removed.
    void KeepFirstOccurrences(const SharedList<engine::Vector3>& samples);
};

}  // namespace quillon
