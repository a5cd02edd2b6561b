/*
 * Keeps handlers in one list shared by the whole program, each tied to its component by a weak
 * handle. Sending picks the target object, collects its matching handlers, then runs them. Entries
 * of destroyed components stay in the list until the next Register or Unregister sweeps them out.
 */
#include "engine/Messages.h"

#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {
namespace {

struct Entry {
    Ref<Component> receiver;
    std::string method;
    Messages::Handler handler;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// An inactive object hides its whole subtree, even active children with the right name.
GameObject* FindActive(GameObject* go, std::string_view name) {
    if (!go->activeSelf()) return nullptr;
    if (go->name() == name) return go;
    for (Transform* child : go->transform()->children()) {
        if (GameObject* found = FindActive(child->gameObject(), name)) return found;
    }
    return nullptr;
}

}  // namespace

void Messages::Register(Component* receiver, std::string_view method, Handler handler) {
    auto& entries = Entries();
    std::erase_if(entries,
                  [&](const Entry& e) { return !e.receiver || (e.receiver == receiver && e.method == method); });
    entries.push_back({receiver, std::string(method), std::move(handler)});
}

void Messages::Unregister(Component* receiver, std::string_view method) {
    std::erase_if(Entries(),
                  [&](const Entry& e) { return !e.receiver || (e.receiver == receiver && e.method == method); });
}

int Messages::SendMessage(std::string_view objectName, std::string_view method, const std::any& data) {
    GameObject* target = nullptr;
    for (GameObject* root : GameObject::SceneRoots()) {
        if ((target = FindActive(root, objectName))) break;
    }
    // The search stops at the first object of that name, so a later namesake is not tried when
    // this one has no handler.
    if (!target) return 0;
    // Copied first: a handler may register, unregister or destroy.
    std::vector<std::pair<Ref<Component>, Handler>> calls;
    for (Component* c : target->components()) {
        for (const Entry& e : Entries()) {
            if (e.receiver == c && e.method == method) calls.emplace_back(e.receiver, e.handler);
        }
    }
    int ran = 0;
    for (auto& [receiver, handler] : calls) {
        // An earlier handler may have destroyed this receiver, which is then skipped and not
        // counted. One that was merely unregistered still runs from the copy.
        if (!receiver) continue;
        handler(data);
        ++ran;
    }
    return ran;
}

void Messages::Reset() { Entries().clear(); }

}  // namespace engine
