/*
 * Converts points between world and screen, and keeps the shared list of enabled cameras that the
 * frame's render step walks. Conversions go through view space, the camera's own axes, and then
 * through a -1 to 1 range across the pixel rectangle. Enabling the first camera hooks RenderAll
 * into the current player's frame, and disabling the last one removes it. Enabling a camera or
 * changing a depth only marks the list unsorted; allCameras sorts it when next asked.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/Application.h"
#include "engine/Player.h"
#include "engine/Transform.h"

namespace engine {
namespace {

struct Cameras {
    // Not owned: OnEnable adds a camera and OnDisable takes it out.
    std::vector<Camera*> enabled;
    bool sorted = true;
    uint64_t nextOrder = 1;
    std::vector<std::pair<int, Camera::RenderHandler>> handlers;
    int nextHandler = 1;
    // The render hook is on the player that was current when the first camera was enabled.
    Player* player = nullptr;
    // 0 means that no hook is installed.
    int hook = 0;
};

Cameras& C() {
    static Cameras cameras;
    return cameras;
}

}  // namespace

// Depth is written through its setter, unlike the other fields, so that loading a value also marks
// the camera list unsorted.
void Camera::DescribeFields(FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("orthographic", &Camera::mOrthographic)
        .Field("orthographicSize", &Camera::mOrthographicSize)
        .Field("fieldOfView", &Camera::mFieldOfView)
        .Field("nearClipPlane", &Camera::mNearClipPlane)
        .Field("farClipPlane", &Camera::mFarClipPlane)
        .Field("cullingMask", &Camera::mCullingMask)
        .Field("backgroundColor", &Camera::mBackgroundColor)
        .Field("depth", &Camera::set_depth, &Camera::depth);
}

void Camera::set_depth(float d) {
    if (d == mDepth) return;
    mDepth = d;
    C().sorted = false;
}

Rect Camera::pixelRect() const {
    const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {mRect.x * w, mRect.y * h, mRect.width * w, mRect.height * h};
}

void Camera::set_pixelRect(const Rect& r) {
    // At least one pixel, so a screen without size does not cause a division by zero.
    const float w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    mRect = {r.x / w, r.y / h, r.width / w, r.height / h};
}

float Camera::aspect() const {
    const Rect p = pixelRect();
    return p.height > 0 ? p.width / p.height : 1.0f;
}

Vector3 Camera::ToView(const Vector3& world) const {
    const Transform* t = transform();
    if (!t) return world;
    // Undoes FromView in reverse order: the position is subtracted first, then the rotation is
    // inverted.
    return t->rotation().Inverse().Rotate(world - t->position());
}

Vector3 Camera::FromView(const Vector3& view) const {
    const Transform* t = transform();
    if (!t) return view;
    return t->rotation().Rotate(view) + t->position();
}

namespace {
// Half the view's height at distance `z` in front of the camera.
float HalfHeight(bool orthographic, float size, float fov, float z) {
    if (orthographic) return size;
    // Half the angle, in radians: 60 degrees at distance 10 gives 10 * tan(30°), about 5.77.
    // Behind the camera z is negative, and so is the result.
    return z * std::tan(fov * 0.5f * std::numbers::pi_v<float> / 180.0f);
}
}  // namespace

// Maps view offsets to -1..1 and then to pixels. With orthographic size 5, a point 2.5 above the
// centre gives ny 0.5, which is 0.75 of the height, or pixel 810 of 1080. Under perspective a
// point behind the camera comes out mirrored; its negative z tells it apart.
Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = ToView(world);
    const Rect p = pixelRect();
    const float halfH = HalfHeight(mOrthographic, mOrthographicSize, mFieldOfView, v.z);
    const float halfW = halfH * aspect();
    // A point in the camera's own plane has no screen position under perspective: put it at the centre.
    const float nx = halfW != 0 ? v.x / halfW : 0, ny = halfH != 0 ? v.y / halfH : 0;
    return {p.x + (nx + 1) * 0.5f * p.width, p.y + (ny + 1) * 0.5f * p.height, v.z};
}

// The inverse of WorldToScreenPoint. The z of `screen` is depth along the forward axis, not
// distance along the slanted line of sight; at depth 0 every pixel of a perspective camera gives
// the camera's position.
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Rect p = pixelRect();
    const float nx = p.width > 0 ? (screen.x - p.x) / p.width * 2 - 1 : 0;
    const float ny = p.height > 0 ? (screen.y - p.y) / p.height * 2 - 1 : 0;
    const float halfH = HalfHeight(mOrthographic, mOrthographicSize, mFieldOfView, screen.z);
    return FromView({nx * halfH * aspect(), ny * halfH, screen.z});
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, mNearClipPlane});
    // Subtracting the transformed origin cancels the position and leaves the forward axis, the
    // same for every pixel.
    if (mOrthographic) return Ray(origin, FromView({0, 0, 1}) - FromView({}));
    // Perspective rays fan out, so the direction comes from a second point one unit deeper under
    // the same pixel.
    const Vector3 far = ScreenToWorldPoint({screen.x, screen.y, mNearClipPlane + 1});
    return Ray(origin, far - origin);
}

void Camera::Render() {
    ++mRenderCount;
    // Cleared before the handlers run, so that what they draw stays.
    if (RenderTexture* target = mTargetTexture.get()) target->Clear(mBackgroundColor);
    Cameras& c = C();
    // By index: a handler may add or remove handlers.
    for (size_t i = 0; i < c.handlers.size(); ++i) {
        if (c.handlers[i].first != 0) c.handlers[i].second(*this);
    }
}

// The result is the live list, not a copy: it changes as cameras are enabled or disabled.
const std::vector<Camera*>& Camera::allCameras() {
    Cameras& c = C();
    if (!c.sorted) {
        // Insertion sort: a few cameras, and no buffer to allocate.
        auto& list = c.enabled;
        for (size_t i = 1; i < list.size(); ++i) {
            Camera* cam = list[i];
            size_t j = i;
            // The enable order has to be compared explicitly: a camera moved to another depth and
            // back may sit behind a later one of equal depth, and a merely stable sort would leave
            // it there.
            while (j > 0 && (list[j - 1]->mDepth > cam->mDepth ||
                             (list[j - 1]->mDepth == cam->mDepth && list[j - 1]->mEnableOrder > cam->mEnableOrder))) {
                list[j] = list[j - 1];
                --j;
            }
            list[j] = cam;
        }
        c.sorted = true;
    }
    return c.enabled;
}

int Camera::AddRenderHandler(RenderHandler handler) {
    Cameras& c = C();
    // Ids only count up, so the id of a removed handler does not come to name a newer one.
    const int id = c.nextHandler++;
    c.handlers.emplace_back(id, std::move(handler));
    return id;
}

void Camera::RemoveRenderHandler(int id) {
    std::erase_if(C().handlers, [id](const auto& h) { return h.first == id; });
}

void Camera::RenderAll() {
    const auto& list = allCameras();
    // By index: a render may disable a camera.
    for (size_t i = 0; i < list.size(); ++i) list[i]->Render();
}

void Camera::OnEnable() {
    Cameras& c = C();
    // A new number at each enable puts a re-enabled camera after others of its depth.
    mEnableOrder = c.nextOrder++;
    c.enabled.push_back(this);
    c.sorted = false;
    Player* player = Player::Current();
    // Only the first camera installs the hook; one per camera would render the whole list several
    // times a frame.
    if (c.enabled.size() == 1 && player) {
        c.player = player;
        c.hook = player->AddFrameHook(FramePoint::Render, [] { RenderAll(); });
    }
}

void Camera::OnDisable() {
    Cameras& c = C();
    std::erase(c.enabled, this);
    if (c.enabled.empty() && c.hook != 0) {
        // The stored player is used only while it is still the current one; otherwise the hook is
        // just forgotten.
        if (c.player == Player::Current()) c.player->RemoveFrameHook(c.hook);
        c.hook = 0;
        c.player = nullptr;
    }
}

}  // namespace engine
