/*
 * Samples a curve through the waypoints and rebuilds the base's argument list to match them.
 * Create replaces the waypoints and Awake uses the stored ones; both lead to CalculatePath, which
 * samples each segment with GetPoints, filters the result into mPathPoints and then refills
 * mPointsList. The set of seen points and PathHelper::wpTarget are shared statics, so two
 * calculations must not overlap.
 */
#include "ui/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_set>

#include "app/FWDebugUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "ui/PathHelper.h"

namespace quillon {
namespace {

engine::Vector3 WorldOf(const engine::Ref<engine::Transform>& t, const engine::Vector3& otherwise) {
    const engine::Transform* at = t.get();
    return at ? at->position() : otherwise;
}

// A position as hash-set key: equal positions (+0 and -0 alike) give equal keys.
struct PointHash {
    size_t operator()(const engine::Vector3& p) const {
        size_t h = 0;
        // Adding 0.0f turns -0 into +0 before hashing.
        for (const float v : {p.x, p.y, p.z}) h = h * 0x9E3779B1u + std::hash<float>{}(v + 0.0f);
        return h;
    }
};

// Shared by every computation (main thread only, like the waypoint search's target).
std::unordered_set<engine::Vector3, PointHash>& SeenPoints() {
    static std::unordered_set<engine::Vector3, PointHash> seen;
    return seen;
}

// A handle that is missing (a waypoint without its two children) sits on its waypoint.
engine::Vector3 HandleOf(const BezierPoint& point, size_t which, const engine::Vector3& waypoint) {
    return which < point.cp.size() ? WorldOf(point.cp[which], waypoint) : waypoint;
}

}  // namespace

void BezierPath::DescribeFields(engine::FieldList& fields) {
    PathWay::DescribeFields(fields);
    fields.Field("mBezierPoints", &BezierPath::mBezierPoints)
        .Field("pathDetail", &BezierPath::pathDetail)
        .Field("customDetail", &BezierPath::customDetail)
        .Field("mSegmentDetail", &BezierPath::mSegmentDetail)
        .Field("showHandles", &BezierPath::showHandles)
        .Field("connectHandles", &BezierPath::connectHandles)
        .Field("color3", &BezierPath::color3);
}

void BezierPath::Awake() {
    if (!mBezierPoints.empty()) CalculatePath();
}

void BezierPath::Create(std::span<engine::Transform* const> array) {
    // Checked before the clear, so too few waypoints leave the present path as it was.
    if (array.size() < 2) {
        FWDebugUtil::LogWarning(kNotEnoughWaypoints);
        return;
    }
    mBezierPoints.clear();
    for (engine::Transform* t : array) {
        BezierPoint point{t, {t ? t->GetChild(0) : nullptr, t ? t->GetChild(1) : nullptr}};
        mBezierPoints.push_back(std::move(point));
    }
    CalculatePath();
}

float BezierPath::SegmentDetail(size_t segment) const {
    // A per-segment list shorter than the path leaves the rest at the common detail.
    return customDetail && segment < mSegmentDetail.size() ? mSegmentDetail[segment] : pathDetail;
}

void BezierPath::GetPoints(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                           const engine::Vector3& p3, float detail, SharedList<engine::Vector3>& out) {
    const float d = std::min(detail, kMaxDetail) * kSamplesPerDetail;
    // std::min passes a NaN in its first argument through, and the negated test then rejects it
    // together with the negative values.
    if (!(d >= 0)) return;
    // Handled apart because t would be 0 / 0 in the loop.
    if (d == 0) {
        out.Add(p0);
        return;
    }
    // Detail 1 gives d = 10 and 11 samples, the last at t = 1. Detail 0.25 gives d = 2.5 and
    // samples at t = 0, 0.4 and 0.8, so the end point comes only from the next segment.
    for (int k = 0; static_cast<float>(k) <= d; ++k) {
        const float t = static_cast<float>(k) / d;
        const float u = 1 - t;
        out.Add(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
    }
}

void BezierPath::CalculatePath() {
    SharedList<engine::Vector3>* samples = SharedList<engine::Vector3>::GetList();
    float capped = 0;
    // Written as i + 1 < size, since size - 1 would wrap round on an empty list.
    for (size_t i = 0; i + 1 < mBezierPoints.size(); ++i) {
        const BezierPoint& from = mBezierPoints[i];
        const BezierPoint& to = mBezierPoints[i + 1];
        const engine::Vector3 p0 = WorldOf(from.wp, {});
        const engine::Vector3 p3 = WorldOf(to.wp, {});
        const float detail = SegmentDetail(i);
        // Keeps the first excessive detail, so one calculation logs one warning however many
        // segments are capped.
        if (detail > kMaxDetail && capped == 0) capped = detail;
        GetPoints(p0, HandleOf(from, 1, p0), HandleOf(to, 0, p3), p3, detail, *samples);
    }
    if (capped > 0) {
        FWDebugUtil::LogWarning("BezierPath {0}: a segment detail of {1} is above {2}, {2} is used",
                                gameObject() ? gameObject()->name() : name(), capped, kMaxDetail);
    }
    // Must run before the list goes back to the pool. Three waypoints at detail 1 give 22 samples,
    // of which 21 stay if only the joint repeats.
    KeepFirstOccurrences(*samples);
    SharedList<engine::Vector3>::PutList(samples);

    // One entry per waypoint: a waypoint already listed keeps its argument.
    SharedList<WayPointArgs>* rebuilt = SharedList<WayPointArgs>::GetList();
    for (const BezierPoint& point : mBezierPoints) {
        // IsTarget takes no second argument: the waypoint to look for reaches it through this
        // static, which must be set before each search.
        PathHelper::wpTarget = point.wp;
        const auto kept = std::find_if(mPointsList.begin(), mPointsList.end(), PathHelper::IsTarget);
        rebuilt->Add(kept != mPointsList.end() ? *kept : WayPointArgs{0, point.wp});
    }
    PathHelper::wpTarget.reset();
    // The old entries are overwritten only now, because the searches above read them.
    mPointsList.resize(static_cast<size_t>(rebuilt->Count()));
    for (int i = 0; i < rebuilt->Count(); ++i) mPointsList[static_cast<size_t>(i)] = rebuilt->Item(i);
    SharedList<WayPointArgs>::PutList(rebuilt);
}

// Keeps the order of the samples. A later sample equal to an earlier one is dropped wherever it
// lies, so a path that ends exactly where it began has no closing point.
void BezierPath::KeepFirstOccurrences(const SharedList<engine::Vector3>& samples) {
    auto& seen = SeenPoints();
    seen.clear();
    mPathPoints.clear();
    for (int i = 0; i < samples.Count(); ++i) {
        const engine::Vector3 p = samples.Item(i);
        if (seen.insert(p).second) mPathPoints.push_back(p);
    }
    seen.clear();
}

engine::Transform* BezierPath::GetWaypoint(int index) const {
    if (index < 0 || index >= static_cast<int>(mBezierPoints.size())) return nullptr;
    return mBezierPoints[static_cast<size_t>(index)].wp.get();
}

// Adds up segment lengths in samples until the sum equals `point`. With customDetail and details 1
// and 0.5, the waypoints 0 and 1 start at 0 and 10: point 10 gives 1 and point 7 gives -1.
int BezierPath::GetWaypointIndex(int point) const {
    // Wide: a long list from content may count past the int range.
    int64_t start = 0;
    for (size_t i = 0; i < mSegmentDetail.size(); ++i) {
        if (point == start) return static_cast<int>(i);
        // The samples GetPoints takes: a detail beyond the cap counts as the cap.
        const float detail = std::clamp(SegmentDetail(i), -kMaxDetail, kMaxDetail);
        // For a positive detail the rounding up gives the samples up to the next waypoint: detail
        // 1 takes 11 samples less the shared end, so 10; detail 0.25 takes 3 and does not reach
        // the end, so 3. A NaN adds nothing, as GetPoints takes no samples for it.
        if (!std::isnan(detail)) start += static_cast<int64_t>(std::ceil(detail * kSamplesPerDetail));
    }
    return -1;
}

int BezierPath::GetWaypointCount() const { return static_cast<int>(mBezierPoints.size()); }

}  // namespace quillon
