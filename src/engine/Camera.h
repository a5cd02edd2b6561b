// A camera: how a part of the scene maps to the screen. It looks along its object's
// forward axis (local +z); scale on its object is ignored. Screen points are pixels from
// the bottom left, with z the distance in front of the camera. Nothing is drawn: a render
// runs the render handlers that layers above the engine add (the UI toolkit renders its
// draw calls there). Every frame, after the render hooks' point is reached, each enabled
// camera renders once, in depth order (lowest first; cameras of equal depth in the order
// they were enabled); `Render()` renders one camera on demand. A camera with a target
// texture renders into it: the render clears the target to the background colour.
#pragma once

#include <functional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ray.h"
#include "engine/RenderTexture.h"

namespace engine {

class Camera final : public Behaviour {
    ENGINE_TYPE(Camera, Behaviour, "Engine")
public:
    Camera() = default;
    static void DescribeFields(FieldList& fields);

    bool orthographic() const { return mOrthographic; }
    void set_orthographic(bool o) { mOrthographic = o; }
    // Half the height of the view in world units, for an orthographic camera.
    float orthographicSize() const { return mOrthographicSize; }
    void set_orthographicSize(float s) { mOrthographicSize = s; }
    // Vertical field of view in degrees, for a perspective camera.
    float fieldOfView() const { return mFieldOfView; }
    void set_fieldOfView(float f) { mFieldOfView = f; }
    float nearClipPlane() const { return mNearClipPlane; }
    void set_nearClipPlane(float d) { mNearClipPlane = d; }
    float farClipPlane() const { return mFarClipPlane; }
    void set_farClipPlane(float d) { mFarClipPlane = d; }
    // Layers the camera sees, one bit per layer; -1 sees all.
    int cullingMask() const { return mCullingMask; }
    void set_cullingMask(int mask) { mCullingMask = mask; }
    float depth() const { return mDepth; }
    void set_depth(float d);
    // The part of the screen drawn, in fractions of the screen.
    const Rect& rect() const { return mRect; }
    void set_rect(const Rect& r) { mRect = r; }
    // The same in pixels of the current screen.
    Rect pixelRect() const;
    void set_pixelRect(const Rect& r);
    float pixelWidth() const { return pixelRect().width; }
    float pixelHeight() const { return pixelRect().height; }
    float aspect() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // From the near plane through the screen point (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;

    const Color& backgroundColor() const { return mBackgroundColor; }
    void set_backgroundColor(const Color& c) { mBackgroundColor = c; }
    // Where the camera renders; none: the screen.
    RenderTexture* targetTexture() const { return mTargetTexture.get(); }
    void set_targetTexture(RenderTexture* target) { mTargetTexture = target; }

    void Render();
    int renderCount() const { return mRenderCount; }

    // Enabled cameras in render order.
    static const std::vector<Camera*>& allCameras();
    using RenderHandler = std::function<void(Camera&)>;
    // Handlers run at each render of any camera, in the order added. Ids are never 0.
    static int AddRenderHandler(RenderHandler handler);
    static void RemoveRenderHandler(int id);
    // The frame's render step: every enabled camera, in render order.
    static void RenderAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    // World to the camera's own axes, scale left out.
    Vector3 ToView(const Vector3& world) const;
    Vector3 FromView(const Vector3& view) const;

    bool mOrthographic = false;
    float mOrthographicSize = 5;
    float mFieldOfView = 60;
    float mNearClipPlane = 0.3f;
    float mFarClipPlane = 1000;
    int mCullingMask = -1;
    float mDepth = 0;
    Rect mRect{0, 0, 1, 1};
    Color mBackgroundColor{0, 0, 0, 0};
    Ref<RenderTexture> mTargetTexture;
    int mRenderCount = 0;
    uint64_t mEnableOrder = 0;
};

}  // namespace engine
