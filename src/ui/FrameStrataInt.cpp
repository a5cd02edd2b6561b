/*
 * Layers a group of panels from their saved depths rather than from their current ones, so
 * repeated changes do not add up. A record is taken with GetStrata, filled by Init, re-layered
 * through the setters and handed back with PutStrata, which empties it before pooling.
 */
#include "ui/FrameStrataInt.h"

#include "engine/Transform.h"

namespace quillon {
namespace {

// Both vectors grow together, because Transition pairs a panel with its depth by index.
void CollectPanels(const engine::GameObject* go, FrameStrataInt& record) {
    for (engine::Component* c : go->components()) {
        if (auto* panel = dynamic_cast<toolkit::Panel*>(c)) {
            record.arrayPanel.emplace_back(panel);
            record.SavedFrameLevel.push_back(panel->depth());
        }
    }
    for (const engine::Transform* child : go->transform()->children()) CollectPanels(child->gameObject(), record);
}

}  // namespace

std::vector<std::unique_ptr<FrameStrataInt>>& FrameStrataInt::cachedItems() {
    static std::vector<std::unique_ptr<FrameStrataInt>> items = [] {
        std::vector<std::unique_ptr<FrameStrataInt>> v;
        // The capacity is only reserved up front; the pool may grow past it.
        v.reserve(kPoolCapacity);
        return v;
    }();
    return items;
}

std::unique_ptr<FrameStrataInt> FrameStrataInt::GetStrata() {
    auto& pool = cachedItems();
    if (pool.empty()) return std::make_unique<FrameStrataInt>();
    std::unique_ptr<FrameStrataInt> p = std::move(pool.back());
    pool.pop_back();
    return p;
}

void FrameStrataInt::PutStrata(std::unique_ptr<FrameStrataInt> p) {
    if (!p) return;
    p->Clear();
    cachedItems().push_back(std::move(p));
}

// Appends to the lists, so the record should be empty: a second run after a strata change would
// save shifted depths as authored ones.
void FrameStrataInt::Init(engine::GameObject* go) {
    if (go) CollectPanels(go, *this);
}

// Sets the fields directly, not through the setters, so the panels keep their present depths.
void FrameStrataInt::Clear() {
    mFrameStrata = 0;
    mFrameLevel = 0;
    arrayPanel.clear();
    SavedFrameLevel.clear();
}

void FrameStrataInt::set_frameStrata(int32_t v) {
    if (v == mFrameStrata) return;
    mFrameStrata = v;
    Transition();
}

void FrameStrataInt::set_frameLevel(int32_t v) {
    if (v == mFrameLevel) return;
    mFrameLevel = v;
    Transition();
}

void FrameStrataInt::Transition() {
    for (size_t i = 0; i < arrayPanel.size(); ++i) {
        toolkit::Panel* panel = arrayPanel[i].get();
        // A destroyed panel keeps its slot, or the later indices would no longer match.
        if (!panel) continue;
        // Levels come from scripts: a sum beyond 32 bits wraps instead of overflowing.
        const int64_t depth = int64_t{mFrameStrata} + SavedFrameLevel[i] + mFrameLevel;
        panel->set_depth(static_cast<int32_t>(depth));
    }
}

}  // namespace quillon
