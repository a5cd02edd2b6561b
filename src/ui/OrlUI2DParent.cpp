#include "ui/OrlUI2DParent.h"

namespace quillon {

void OrlUI2DParent::CallOnEvent(std::string_view eventName, std::span<const FWArg> args) {
    const auto observers = sObservers;
    for (const auto& o : observers) o.second(eventName, args);
}

void OrlUI2DParent::gc() { ++sSweeps; }

int OrlUI2DParent::AddObserver(Observer observer) {
    const int id = sNextObserver++;
    sObservers.emplace_back(id, std::move(observer));
    return id;
}

void OrlUI2DParent::RemoveObserver(int id) {
    std::erase_if(sObservers, [id](const auto& o) { return o.first == id; });
}

}  // namespace quillon
