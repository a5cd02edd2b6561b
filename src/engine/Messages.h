// Named method calls to a scene object found by its name: a component registers a
// handler under a method name, and `SendMessage` finds the first active object of that
// name (depth first from the scene roots) and calls every handler of that method on its
// components, in component order. The host's answers and text commands reach their
// receivers this way.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Component;

class Messages {
public:
    using Handler = std::function<void(const std::any& data)>;

    // `receiver`'s handler of `method`, replacing one it had; it goes with the component.
    static void Register(Component* receiver, std::string_view method, Handler handler);
    static void Unregister(Component* receiver, std::string_view method);
    // How many handlers ran: 0 when no active object has the name or none of its
    // components handles the method.
    static int SendMessage(std::string_view objectName, std::string_view method, const std::any& data = {});
    static void Reset();
};

}  // namespace engine
