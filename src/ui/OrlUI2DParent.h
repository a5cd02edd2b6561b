// The UI root: registry of open script frames by name and the event bus to them.
// Until script frames land no frame is open, so events reach only C++ observers.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "app/FWArg.h"

namespace quillon {

class OrlUI2DParent {
public:
    using Observer = std::function<void(std::string_view eventName, std::span<const FWArg> args)>;

    // Delivers the event, in registration order, to every frame registered for it.
    static void CallOnEvent(std::string_view eventName, std::span<const FWArg> args = {});
    // Destroys at most one frame that has stayed in the background for more than 15 s.
    static void gc();

    // C++ listeners of every raised event (diagnostics and tests).
    static int AddObserver(Observer observer);
    static void RemoveObserver(int id);
    // How many sweeps ran (diagnostics and tests).
    static int sweepCount() { return sSweeps; }
    static void ResetDiagnostics() { sSweeps = 0; }

private:
    static inline std::vector<std::pair<int, Observer>> sObservers;
    static inline int sNextObserver = 1;
    static inline int sSweeps = 0;
};

}  // namespace quillon
