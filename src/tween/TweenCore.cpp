/*
 * Holds a tween's working values and turns an eased fraction into a write on its target. ReadStart
 * captures the current value and works out the change (or, for a path, the points and their
 * lengths); Distance and Apply use those results, so it must run before them. The kinds share one
 * four-float layout, with single numbers in the first place. Transform kinds use the transform
 * unchecked, so it must be alive when ReadStart or Apply runs.
 */
#include "tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tween::detail {
namespace {

std::array<float, 4> FromVector(const engine::Vector3& v) { return {v.x, v.y, v.z, 0}; }
engine::Vector3 ToVector(const std::array<float, 4>& v) { return {v[0], v[1], v[2]}; }
std::array<float, 4> FromColor(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

// More strokes than any frame rate can show.
constexpr double kMostStrokes = 1e6;

// An angle difference brought to -180..180.
float ShortestTurn(float degrees) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 350
    // becomes -10 and -270 becomes 90. Exactly 180 stays 180.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// The offset of a punch at eased fraction `e`: n straight strokes, each ending at the
// punch scaled down evenly to 0 and turned back against itself (by the elasticity)
// every other stroke.
engine::Vector3 PunchOffset(const engine::Vector3& punch, int strokes, float elasticity, float e) {
    // With 10 strokes and elasticity 1 the ends go 1, -8/9, 7/9 and so on down to 0 for the last.
    // The division needs at least 2 strokes, which Apply ensures.
    auto end = [&](int i) {
        const float fade = 1 - static_cast<float>(i) / static_cast<float>(strokes - 1);
        return punch * (fade * (i % 2 == 0 ? 1 : -elasticity));
    };
    const float scaled = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(strokes);
    // At e = 1 the index would run one past the last stroke; held back, it reaches the end of that
    // stroke, which is no offset. At 0.25 of 10 strokes, scaled is 2.5: halfway through stroke 2.
    const int stroke = std::min(static_cast<int>(scaled), strokes - 1);
    const engine::Vector3 from = stroke == 0 ? engine::Vector3{} : end(stroke - 1);
    const engine::Vector3 to = end(stroke);
    return from + (to - from) * (scaled - static_cast<float>(stroke));
}

}  // namespace

double Seconds(double t) { return static_cast<float>(t); }

// Emptying the callbacks also frees what they captured. `kind` is not reset here, so whoever
// reuses the core must set it. A new per-tween field needs its reset here.
void Core::Clear() {
    alive = false;
    id.clear();
    target.reset();
    transform.reset();
    ease = Ease::OutQuad;
    overshoot = Eases::kDefaultOvershoot;
    loops = 1;
    loopType = LoopType::Restart;
    delay = 0;
    duration = 0;
    autoKill = true;
    snapping = relative = independent = speedBased = false;
    rotateMode = RotateMode::Fast;
    pathType = PathType::Linear;
    resolution = TweenPath::kDefaultResolution;
    vibrato = 10;
    elasticity = 1;
    onUpdate = nullptr;
    onComplete = nullptr;
    getFloat = nullptr;
    setFloat = nullptr;
    getInt = nullptr;
    setInt = nullptr;
    getColor = nullptr;
    setColor = nullptr;
    endValue = startValue = change = {};
    waypoints.clear();
    points.clear();
    lengths.clear();
    parent = -1;
    createdFrame = 0;
    startScaled = startUnscaled = 0;
    started = resolved = complete = inert = false;
    at = {};
    items.clear();
    cursor = 0;
    fresh = true;
}

bool Core::IsTransformKind() const {
    switch (kind) {
        case Kind::Sequence:
        case Kind::Float:
        case Kind::Int:
        case Kind::Color:
        case Kind::Alpha:
            return false;
        default:
            return true;
    }
}

int Core::EffectiveLoops() const {
    if (parent >= 0 && loops < 0) return 1;
    return loops == 0 ? 1 : loops;
}

// Delay plus all loops, the delay counted once: 0.5 + 2 * 3 gives 6.5.
double Core::Full() const {
    const int n = EffectiveLoops();
    if (n < 0) return std::numeric_limits<double>::infinity();
    return Seconds(delay + duration * n);
}

void Core::ReadStart() {
    std::array<float, 4> start{};
    engine::Transform* t = transform.get();
    switch (kind) {
        case Kind::Sequence:
            return;
        case Kind::LocalMove:
        case Kind::LocalPunch:
        case Kind::LocalPath:
            start = FromVector(t->localPosition());
            break;
        case Kind::Move:
        case Kind::Path:
            start = FromVector(t->position());
            break;
        case Kind::LocalRotate:
            start = FromVector(t->localEulerAngles());
            break;
        case Kind::Rotate:
            start = FromVector(t->rotation().eulerAngles());
            break;
        case Kind::LocalScale:
            start = FromVector(t->localScale());
            break;
        case Kind::LocalScaleX:
            start[0] = t->localScale().x;
            break;
        case Kind::LocalScaleY:
            start[0] = t->localScale().y;
            break;
        case Kind::Float:
            start[0] = getFloat ? getFloat() : 0;
            break;
        case Kind::Int:
            start[0] = static_cast<float>(getInt ? getInt() : 0);
            break;
        case Kind::Color:
            start = FromColor(getColor ? getColor() : engine::Color{});
            break;
        case Kind::Alpha:
            start[0] = getColor ? getColor().a : 0;
            break;
    }
    startValue = start;
    if (kind == Kind::LocalPunch) {
        change = endValue;
        return;
    }
    if (kind == Kind::LocalPath || kind == Kind::Path) {
        const engine::Vector3 origin = ToVector(start);
        points.clear();
        points.push_back(origin);
        // Relative waypoints are each offset from the start, not from the waypoint before.
        for (const engine::Vector3& w : waypoints) points.push_back(relative ? origin + w : w);
        TweenPath::Measure(points, pathType, resolution, lengths);
        return;
    }
    for (size_t i = 0; i < 4; ++i) change[i] = relative ? endValue[i] : endValue[i] - start[i];
    // From 350 to 10 degrees the change of -340 becomes 20, so the angle runs on through 360 to
    // 370.
    if ((kind == Kind::LocalRotate || kind == Kind::Rotate) && rotateMode == RotateMode::Fast && !relative) {
        for (size_t i = 0; i < 3; ++i) change[i] = ShortestTurn(change[i]);
    }
}

float Core::Distance() const {
    switch (kind) {
        case Kind::LocalPath:
        case Kind::Path:
            return lengths.empty() ? 0 : lengths.back();
        case Kind::Float:
        case Kind::Int:
        case Kind::Alpha:
        case Kind::LocalScaleX:
        case Kind::LocalScaleY:
            return std::fabs(change[0]);
        // Alpha counts as a fourth axis, so a pure fade has a distance too.
        case Kind::Color:
            return std::sqrt(change[0] * change[0] + change[1] * change[1] + change[2] * change[2] +
                             change[3] * change[3]);
        default:
            return ToVector(change).magnitude();
    }
}

void Core::Apply(float eased) {
    std::array<float, 4> v{};
    if (kind == Kind::LocalPunch) {
        // `vibrato` is strokes per second: 10 over 0.5 seconds gives 5. The lower bound keeps
        // PunchOffset from dividing by 0, the upper one keeps the cast in int range.
        const engine::Vector3 offset = PunchOffset(
            ToVector(change), static_cast<int>(std::clamp(std::floor(vibrato * duration), 2.0, kMostStrokes)),
            elasticity, eased);
        v = FromVector(ToVector(startValue) + offset);
    } else if (kind == Kind::LocalPath || kind == Kind::Path) {
        v = FromVector(TweenPath::At(points, pathType, resolution, lengths, eased));
    } else {
        for (size_t i = 0; i < 4; ++i) v[i] = startValue[i] + change[i] * eased;
    }
    // Comes before the Int case rounds down, so with snapping an Int at 2.7 is written as 3, not
    // 2.
    if (snapping) {
        for (float& c : v) c = std::round(c);
    }
    engine::Transform* t = transform.get();
    switch (kind) {
        case Kind::Sequence:
            return;
        case Kind::LocalMove:
        case Kind::LocalPunch:
        case Kind::LocalPath:
            t->set_localPosition(ToVector(v));
            return;
        case Kind::Move:
        case Kind::Path:
            t->set_position(ToVector(v));
            return;
        case Kind::LocalRotate:
            t->set_localRotation(engine::Quaternion::Euler(v[0], v[1], v[2]));
            return;
        case Kind::Rotate:
            t->set_rotation(engine::Quaternion::Euler(v[0], v[1], v[2]));
            return;
        case Kind::LocalScale:
            t->set_localScale(ToVector(v));
            return;
        case Kind::LocalScaleX:
        case Kind::LocalScaleY: {
            // Read afresh at each write, so the other axes keep what other code or a tween of the
            // other axis gave them.
            engine::Vector3 s = t->localScale();
            (kind == Kind::LocalScaleX ? s.x : s.y) = v[0];
            t->set_localScale(s);
            return;
        }
        case Kind::Float:
            if (setFloat) setFloat(v[0]);
            return;
        // Clamped as a double, since a float cannot hold 2147483647 exactly and a cast outside the
        // int range is undefined.
        case Kind::Int:
            // Rounded down: the value steps through whole numbers and lands on the end exactly.
            if (setInt)
                setInt(
                    static_cast<int>(std::clamp(std::floor(static_cast<double>(v[0])), -2147483648.0, 2147483647.0)));
            return;
        case Kind::Color:
            if (setColor) setColor(engine::Color{v[0], v[1], v[2], v[3]});
            return;
        case Kind::Alpha:
            // Only alpha is replaced, in the colour as it is now, so red, green and blue can
            // change meanwhile.
            if (getColor && setColor) {
                engine::Color c = getColor();
                c.a = v[0];
                setColor(c);
            }
            return;
    }
}

}  // namespace tween::detail
