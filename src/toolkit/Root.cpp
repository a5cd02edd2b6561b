/*
 * Scales each enabled root to its active height and passes screen resizes on. Roots and listeners
 * share one record, and the first enabled root or added listener hooks the engine's notification.
 * On a resize the roots rescale before the listeners run, so a listener reads scales that already
 * fit the new screen.
 */
#include "toolkit/Root.h"

#include <algorithm>
#include <utility>

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace toolkit {
namespace {

struct Roots {
    std::vector<Root*> list;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextListener = 1;
    bool watching = false;
};

// Built on first use, so it is ready even when a static object in another file calls in during
// start-up.
Roots& R() {
    static Roots roots;
    return roots;
}

void ScreenResized();

// The engine's notification is taken once, for all roots and listeners.
void Watch() {
    Roots& r = R();
    if (r.watching) return;
    engine::Screen::AddResizeListener(ScreenResized);
    r.watching = true;
}

void ScreenResized() {
    Roots& r = R();
    for (Root* root : r.list) root->UpdateScale();
    // A copy: a listener may add or remove listeners.
    auto listeners = r.listeners;
    // Running from the copy means that a listener removed by an earlier one is still called this
    // time.
    for (auto& l : listeners) l.second();
}

}  // namespace

const engine::Type& ScalingType() {
    static const engine::Type type("Toolkit", "Scaling", {{"Manual", 0}, {"FollowScreen", 1}});
    return type;
}

void Root::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("scaling", &Root::scaling, ScalingType())
        .Field("manualHeight", &Root::manualHeight)
        .Field("minimumHeight", &Root::minimumHeight)
        .Field("maximumHeight", &Root::maximumHeight);
}

int Root::activeHeight() const {
    int h = manualHeight;
    // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
    // allow. With bounds of 320 and 1536, a screen 1920 high gives 1536.
    if (scaling == Scaling::FollowScreen) h = std::clamp(engine::Screen::height(), minimumHeight, std::max(minimumHeight, maximumHeight));
    // At least 2, so the scale of 2 / height never divides by zero and never exceeds 1.
    return std::max(h, 2);
}

float Root::pixelSizeAdjustment() const {
    return static_cast<float>(activeHeight()) / static_cast<float>(std::max(1, engine::Screen::height()));
}

void Root::UpdateScale() {
    const float s = 2.0f / static_cast<float>(activeHeight());
    engine::Transform* t = transform();
    // Update comes here every frame, so the transform is written only when the scale differs.
    if (!(t->localScale() == engine::Vector3{s, s, s})) t->set_localScale({s, s, s});
}

Root* Root::Find(const engine::Transform* t) {
    for (; t; t = t->parent()) {
        // A disabled root does not end the search; the walk goes on to its parents.
        Root* r = t->gameObject()->GetComponent<Root>();
        if (r && r->isActiveAndEnabled()) return r;
    }
    return nullptr;
}

const std::vector<Root*>& Root::list() { return R().list; }

int Root::AddScreenResizeListener(std::function<void()> listener) {
    Watch();
    Roots& r = R();
    const int id = r.nextListener++;
    r.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Root::RemoveScreenResizeListener(int id) {
    std::erase_if(R().listeners, [id](const auto& l) { return l.first == id; });
}

void Root::OnEnable() {
    Watch();
    R().list.push_back(this);
    UpdateScale();
}

void Root::OnDisable() { std::erase(R().list, this); }

}  // namespace toolkit
