/*
 * Turns the frame's polled input into begin, move and end calls. Update picks touches or mouse
 * buttons, and both paths end in the same three handlers. OnTouchBegin walks mTouchEvents and
 * records a claim in mTouchItems for each receiver that accepts; moves and ends go through
 * ForEachHolder, which reads those claims alone. A claim's bStart separates a live touch from an
 * entry kept for reuse. Single entries leave either list through RemoveEvent or RemoveItem, which
 * tell ListWalk so that walks in progress keep their place.
 */
#include "ui/TouchInputProvider.h"

#include <exception>

#include "app/GameApp.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/ListWalk.h"

namespace quillon {
namespace {

// The walks below read the list's size at every step and go through ListWalk, so a
// receiver that unregisters anyone from inside a callback neither skips nor repeats one.

void RemoveEvent(size_t index) {
    auto& events = TouchInputProvider::mTouchEvents;
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(index));
    ListWalk::Removed(&events, index);
}

}  // namespace

void TouchInputProvider::Init() {
    if (instance()) return;
    engine::GameObject* go = engine::GameObject::Create(kObjectName, GameApp::GetRootObject());
    sInstance = go->AddComponent<TouchInputProvider>();
}

void TouchInputProvider::OnDestroy() {
    // A stray second component leaves the live dispatcher's reference alone. Once the real one
    // goes, Init can create another, and the registrations are still there.
    if (sInstance == this) sInstance.reset();
}

void TouchInputProvider::Reset() {
    mTouchEvents.clear();
    mTouchItems.clear();
    sInstance.reset();
}

void TouchInputProvider::RegisterTouch(ITouchEvent* e) {
    if (!e) return;
    for (const TouchEventRef& r : mTouchEvents) {
        if (r.get() == e) return;
    }
    mTouchEvents.emplace_back(e);
}

void TouchInputProvider::UnregisterTouch(const ITouchEvent* e) {
    if (!e) return;
    for (size_t i = 0; i < mTouchEvents.size(); ++i) {
        if (mTouchEvents[i].get() == e) {
            RemoveEvent(i);
            break;
        }
    }
    for (auto& [finger, list] : mTouchItems) {
        // RemoveItem shifts the next item into place i, so i advances only when nothing was
        // removed.
        for (size_t i = 0; i < list.size();) {
            if (list[i].ev.get() == e) {
                list[i].bDel = true;
                RemoveItem(list, i);
            } else {
                ++i;
            }
        }
    }
}

TouchItem* TouchInputProvider::GetTouchItem(TouchItemList& list, const ITouchEvent* e) {
    for (TouchItem& item : list) {
        if (item.ev.get() == e) return &item;
    }
    return nullptr;
}

void TouchInputProvider::RemoveItem(TouchItemList& list, size_t index) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    ListWalk::Removed(&list, index);
}

void TouchInputProvider::Update() {
    // One dispatcher per process: a stray second component delivers nothing.
    if (mTouchEvents.empty() || sInstance != this) return;
    try {
        if (engine::Input::touchCount() > 0) {
            TouchProcess();
        } else {
            MouseProcess();
        }
    } catch (const std::exception& e) {
        engine::Debug::LogException(e.what());
    } catch (...) {
        engine::Debug::LogException("unknown exception");
    }
}

void TouchInputProvider::TouchProcess() {
    const int count = engine::Input::touchCount();
    for (int i = 0; i < count; ++i) {
        const engine::Touch t = engine::Input::GetTouch(i);
        switch (t.phase) {
            case engine::TouchPhase::Began: OnTouchBegin(t.fingerId, t.position); break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled: OnTouchEnd(t.fingerId, t.position); break;
            default: OnTouchMove(t.fingerId, t.position); break;
        }
    }
}

void TouchInputProvider::MouseProcess() {
    const engine::Vector2 pos = engine::Input::mousePosition();
    // Button numbers and finger ids share the keys of mTouchItems, so button 0 reuses the list of
    // finger 0.
    for (int32_t button = 0; button < kMouseButtons; ++button) {
        if (engine::Input::GetMouseButtonDown(button)) {
            OnTouchBegin(button, pos);
        } else if (mTouchItems.contains(button)) {
            // The entry appears at the button's first press and outlives the release, so later
            // idle frames call OnTouchEnd again. Receivers still hear one end, because
            // ForEachHolder skips claims whose bStart is false.
            if (engine::Input::GetMouseButton(button)) {
                OnTouchMove(button, pos);
            } else {
                OnTouchEnd(button, pos);
            }
        }
    }
}

void TouchInputProvider::OnTouchBegin(int32_t fingerId, engine::Vector2 pos) {
    // References into an unordered_map survive a rehash, so list stays valid if a callback leads
    // to a begin that adds another finger's entry.
    TouchItemList& list = mTouchItems.try_emplace(fingerId).first->second;
    // Receivers registered during the walk are offered this begin too.
    for (ListWalk walk(&mTouchEvents, ListWalk::kOpen); walk.More() && walk.index() < mTouchEvents.size();
         walk.Next()) {
        ITouchEvent* e = mTouchEvents[walk.index()].get();
        if (!e) {
            RemoveEvent(walk.index());
            continue;
        }
        // A receiver that unregistered itself inside the call keeps nothing.
        if (!e->OnTouchBegin(fingerId, pos) || walk.currentGone()) continue;
        // The search comes after the call, since the receiver may have changed the list from
        // inside it.
        TouchItem* item = GetTouchItem(list, e);
        if (!item) item = &list.emplace_back(TouchItem{false, false, TouchEventRef(e)});
        item->bStart = true;
    }
}

void TouchInputProvider::OnTouchMove(int32_t fingerId, engine::Vector2 pos) {
    ForEachHolder(fingerId, [&](ITouchEvent* e) { e->OnTouchMove(fingerId, pos); }, false);
}

void TouchInputProvider::OnTouchEnd(int32_t fingerId, engine::Vector2 pos) {
    // Each claim ends before its receiver hears of it.
    ForEachHolder(fingerId, [&](ITouchEvent* e) { e->OnTouchEnd(fingerId, pos); }, true);
}

template <class Call>
void TouchInputProvider::ForEachHolder(int32_t fingerId, Call call, bool ending) {
    // A lookup that does not insert: a move or end for an unknown finger creates no entry.
    const auto found = mTouchItems.find(fingerId);
    if (found == mTouchItems.end()) return;
    TouchItemList& list = found->second;
    for (ListWalk walk(&list, ListWalk::kOpen); walk.More() && walk.index() < list.size(); walk.Next()) {
        TouchItem& item = list[walk.index()];
        if (!item.bStart) continue;
        // Cleared before the call, so a callback that throws or dispatches this finger's end again
        // does not get the end twice.
        if (ending) item.bStart = false;
        // The pointer is taken out first because the callback may erase or move items; item must
        // not be used after the call.
        ITouchEvent* e = item.ev.get();
        if (!e) {
            RemoveItem(list, walk.index());
            continue;
        }
        call(e);
    }
}

}  // namespace quillon
