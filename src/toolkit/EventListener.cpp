/*
 * Finds an object's listener or adds one, so repeated calls share its callback slots.
 */
#include "toolkit/EventListener.h"

namespace toolkit {

EventListener* EventListener::Get(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->GetComponent<EventListener>()) return l;
    return go->AddComponent<EventListener>();
}

}  // namespace toolkit
