/*
 * Checks how cameras map between world, screen and rays, in which order they render, and what
 * Physics and Plane report for a ray. The camera tests share a screen of 800 by 400 pixels, on
 * which their expected pixel values depend. Frames happen only when a test calls player.Step.
 * Screen points carry the distance in front of the camera as z, which lets the mapping be
 * reversed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Plane.h"
#include "engine/Player.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Screen::SetSize(800, 400); }
    engine::Player player;
};

TEST_F(CameraTest, OrthographicPointsMapBothWays) {
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->set_orthographic(true);
    cam->set_orthographicSize(2);  // 4 units tall, 8 wide at 2:1
    cam->transform()->set_localPosition({10, 0, -5});
    cam->transform()->set_localScale({3, 3, 3});  // ignored

    // The camera's own position lands in the middle of the screen, and z is the distance from -5
    // to 0.
    ExpectNear(cam->WorldToScreenPoint({10, 0, 0}), {400, 200, 5});
    // 400 pixels for 4 units is 100 pixels per unit, so 4 right and 2 up reach the top right
    // corner; the depth is 1 + 5 = 6.
    ExpectNear(cam->WorldToScreenPoint({14, 2, 1}), {800, 400, 6});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 5}), {6, -2, 0});

    const engine::Ray ray = cam->ScreenPointToRay({600, 100, 0});
    // 200 pixels right of the centre and 100 below it are 2 and -1 units. The ray starts 0.3 in
    // front of the camera, not at it.
    ExpectNear(ray.origin, {12, -1, -5 + 0.3f});
    ExpectNear(ray.direction, {0, 0, 1});

    cam->set_rect({0.5f, 0, 0.5f, 1});  // the right half of the screen
    EXPECT_EQ(cam->pixelRect(), (engine::Rect{400, 0, 400, 400}));
    // The view's centre moves to the middle of the right half, 400 + 200 = 600, while the height
    // and so the scale stay the same.
    ExpectNear(cam->WorldToScreenPoint({10, 0, 0}), {600, 200, 5});
}

TEST_F(CameraTest, PerspectivePointsMapBothWaysAndRaysLeaveTheCamera) {
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->set_fieldOfView(90);  // half height equals the distance
    cam->transform()->set_localEulerAngles({0, 90, 0});  // looks along +x

    // At distance 4 the view reaches 4 units up, so y = 4 lies on the top edge, pixel 400.
    ExpectNear(cam->WorldToScreenPoint({4, 4, 0}), {400, 400, 4});
    // At distance 2 the half height is 2, and pixel 300 is halfway from the centre to the top, so
    // y = 1.
    ExpectNear(cam->ScreenToWorldPoint({400, 300, 2}), {2, 1, 0});
    const engine::Ray ray = cam->ScreenPointToRay({400, 400, 0});
    ExpectNear(ray.direction, Vector3{1, 1, 0}.normalized());
}

TEST_F(CameraTest, EnabledCamerasRenderOncePerFrameInDepthOrder) {
    auto* a = GameObject::Create("a")->AddComponent<Camera>();
    GameObject::Create("b")->AddComponent<Camera>();
    auto* off = GameObject::Create("off")->AddComponent<Camera>();
    off->set_enabled(false);
    // a was created first but must render after b, so depth decides and not the order of creation.
    a->set_depth(5);
    std::vector<std::string> order;
    // The handler refers to the local order, so it has to be removed before the test ends.
    const int handler = Camera::AddRenderHandler([&](Camera& c) { order.push_back(c.gameObject()->name()); });
    player.Step(0.01f);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));

    off->Render();
    EXPECT_EQ(order.back(), "off") << "a render on demand runs the handlers too";
    Camera::RemoveRenderHandler(handler);
    player.Step(0.01f);
    // Two cameras in the first frame and one render on demand make three; the second frame adds
    // none, as the handler is gone. a still counts both frames, so rendering does not depend on
    // handlers.
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(a->renderCount(), 2);
}

TEST_F(CameraTest, RaysHitEnabledCollidersOnTheirLayersNearestFirst) {
    auto* far = GameObject::Create("far")->AddComponent<engine::BoxCollider>();
    far->transform()->set_localPosition({0, 0, 10});
    auto* flat = GameObject::Create("flat")->AddComponent<engine::BoxCollider2D>();
    flat->set_size({4, 2});
    flat->transform()->set_localPosition({0, 0, 5});
    flat->transform()->set_localScale({2, 2, 2});  // 8 by 4 in the world
    auto* off = GameObject::Create("off")->AddComponent<engine::BoxCollider>();
    off->set_enabled(false);
    auto* hidden = GameObject::Create("hidden")->AddComponent<engine::BoxCollider>();
    hidden->transform()->set_localPosition({0, 0, 2});
    hidden->gameObject()->set_layer(8);
    auto* inactive = GameObject::Create("inactive")->AddComponent<engine::BoxCollider>();
    inactive->transform()->set_localPosition({0, 0, 3});
    inactive->gameObject()->SetActive(false);

    std::vector<engine::RaycastHit> hits;
    // The ray passes at (3.5, 1.5): inside flat, which reaches 4 and 2 from its centre, but
    // outside far, which reaches only 0.5.
    const engine::Ray ray({3.5f, 1.5f, -1}, {0, 0, 1});
    // Every layer except 8, the layer of hidden.
    const int mask = ~(1 << 8);
    ASSERT_EQ(engine::Physics::RaycastAll(ray, 100, mask, hits), 1) << "the 3D box is 1 unit wide";
    EXPECT_EQ(hits[0].gameObject(), flat->gameObject()) << "the 2D box is hit in its plane";
    ExpectNear(hits[0].point, {3.5f, 1.5f, 5});
    EXPECT_FLOAT_EQ(hits[0].distance, 6);

    const engine::Ray centre({0.2f, 0.2f, -1}, {0, 0, 1});
    // hits is reused from the call before; the entries checked next show that old results do not
    // stay in front of the new ones.
    ASSERT_EQ(engine::Physics::RaycastAll(centre, 100, mask, hits), 2);
    EXPECT_EQ(hits[0].gameObject(), flat->gameObject());
    EXPECT_EQ(hits[1].gameObject(), far->gameObject());
    // The box is centred at 10 and 1 deep, so its front is at 9.5, which is 10.5 from the start at
    // -1.
    EXPECT_FLOAT_EQ(hits[1].distance, 10.5f) << "the front face of the box";
    EXPECT_EQ(engine::Physics::RaycastAll(centre, 8, mask, hits), 1) << "the box lies beyond the distance";
    // -1 sets every bit, which adds hidden. The disabled collider and the inactive object are
    // still left out.
    EXPECT_EQ(engine::Physics::RaycastAll(centre, 100, -1, hits), 3) << "with layer 8";

    const engine::Ray along({0, 0, 5}, {1, 0, 0});
    EXPECT_EQ(engine::Physics::RaycastAll(along, 100, mask, hits), 0) << "a ray in the 2D box's plane misses it";
}

TEST(PlaneTest, RaycastGivesTheDistanceAhead) {
    const engine::Plane plane({0, 0, -1}, {0, 0, 4});
    float enter = 0;
    EXPECT_TRUE(plane.Raycast(engine::Ray({1, 1, 0}, {0, 0, 1}), enter));
    EXPECT_FLOAT_EQ(enter, 4);
    // From z = 6 the plane at z = 4 lies behind: the call returns false but still writes the
    // signed distance, -2.
    EXPECT_FALSE(plane.Raycast(engine::Ray({1, 1, 6}, {0, 0, 1}), enter));
    EXPECT_FLOAT_EQ(enter, -2);
    // A ray parallel to the plane never meets it.
    EXPECT_FALSE(plane.Raycast(engine::Ray({1, 1, 0}, {1, 0, 0}), enter));
}

}  // namespace
